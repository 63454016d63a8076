// The head's field rules of the intervention window.

#include "finestrainterventi.h"

#include "contracts/righecontratto.h"
#include "core/configurazione.h"
#include "core/dmivesk.h"
#include "core/modulo.h"
#include "core/impianticontrolli.h"
#include "core/numerazione.h"
#include "core/orari.h"
#include "host/host.h"
#include "host/kmessage.h"
#include "host/masters/masters.h"
#include "interventions/chiamataintervento.h"
#include "interventions/gestioneinterventi.h"
#include "platform/error.h"
#include "platform/sqlquery.h"

namespace arv {

namespace {

// Converts a field value to text and trims it, since the codes are compared and bound trimmed.
QString testo(const QVariant& v) {
    return v.toString().trimmed();
}

// Binds each named placeholder from `valori` and runs the query on the host database. Returns true
// when it yields at least one row.
bool esiste(const QString& sql, const QVariantMap& valori) {
    SqlQuery q(Host::current().db(), sql);
    for (auto it = valori.constBegin(); it != valori.constEnd(); ++it)
        q.bind(it.key(), it.value());
    return q.exec().next();
}

// The four time fields; a change to any of them, or to `NrTecnici`, goes to `regolaOrari`.
const char* const kOre[] = {"OraIni", "OraFin", "OraIniSec", "OraFinSec"};

} // namespace

// Runs before the new value is written. The number of a stored intervention is refused before
// anything changes. The previous value is kept so that the rules in `onValueChanged` can put it
// back when they refuse the new one.
void TFVeskViewGestioneInterventi::beforeValueChange(const FieldDef& field) {
    if (field.name == QLatin1String("IdIntervento") && editState() == EditState::Edit)
        throw UserError(QStringLiteral("Impossibile modificare numero documento!"));
    m_valorePrecedente = value(field.name);
    DocumentController::beforeValueChange(field);
}

// Reads the next number of the interventions protocol for the head's year. A result below 1 means
// that year has no protocol, and the user is told.
void TFVeskViewGestioneInterventi::rinumeraNuovo() {
    InterventiT t = testa();
    const int n = NumerazioneDocumenti(Host::current().db())
                      .RecuperaNumDoc(static_cast<int>(TipoProtocollo::Interventi), t.Anno, 0);
    if (n < 1)
        throw UserError(QStringLiteral("Protocolli Interventi non presenti!"));
    putValue(QStringLiteral("IdIntervento"), n);
}

// Dispatches by field name. `rifiuta` restores the previous value and throws, so the row
// recalculation, the address refresh and the base handler are skipped for a refused value.
void TFVeskViewGestioneInterventi::onValueChanged(const FieldDef& field) {
    const QString n = field.name;
    const auto rifiuta = [&](const QString& messaggio) {
        putValue(n, m_valorePrecedente);
        throw UserError(messaggio);
    };
    // `cambiato` compares the current value with the one kept by `beforeValueChange`. Several
    // rules act only on a real change.
    const bool cambiato = !sameFieldValue(field, value(n), m_valorePrecedente);
    if (n == QLatin1String("Data")) {
        const QDate d = value(n).toDate();
        if (d.isValid()) {
            // The year of a stored work report is its number's: another year would leave the
            // number in the wrong year's sequence, where a later work report gets it again.
            if (editState() == EditState::Edit && d.year() != value(QStringLiteral("Anno")).toInt())
                rifiuta(QStringLiteral("Impossibile cambiare anno del documento!"));
            // The intervention date and the planned date both follow the document date.
            putValue(QStringLiteral("DataInter"), d);
            putValue(QStringLiteral("DataPrev"), d);
            // A new intervention is renumbered when the date moves it to another year, or when it
            // has no number yet. Example: a new document in year Y with number 15 dated into year
            // Y+1 gets `Anno` Y+1 and that year's next number.
            if (nuovo() && (d.year() != value(QStringLiteral("Anno")).toInt() ||
                            value(QStringLiteral("IdIntervento")).toInt() == 0)) {
                putValue(QStringLiteral("Anno"), d.year());
                rinumeraNuovo();
            }
        }
    } else if (n == QLatin1String("IdIntervento")) {
        // Only a new number is checked for duplicates; a stored intervention's number cannot be
        // changed, as `beforeValueChange` refuses it.
        if (nuovo() && esiste(QStringLiteral("SELECT 1 FROM PAST_InterventiT WHERE Anno = :a "
                                             "AND IdIntervento = :n"),
                              {{QStringLiteral(":a"), value(QStringLiteral("Anno"))},
                               {QStringLiteral(":n"), value(n)}}))
            rifiuta(QStringLiteral("Intervento già esistente con il numero impostato!"));
    } else if (n == QLatin1String("DataInter")) {
        // Acts only while editing and only on a real change. Mode 0 lets `ControllaEsenzione` look
        // for a declaration valid at the new date.
        if (isEditing() && cambiato) {
            // A declaration of intent is valid at a date: the new date chooses again.
            if (m_imp.lettereIntento && value(QStringLiteral("KLettera")).toInt() != 0) {
                putValue(QStringLiteral("KLettera"), 0);
                putValue(QStringLiteral("IdEsenzione"), QString());
                aggiornaEsenzioneRighe();
            }
            ControllaEsenzione(0);
        }
    } else if (n == QLatin1String("IdConto")) {
        if (cambiato)
            regolaCliente();
    } else if (n == QLatin1String("IdContatto") && value(n).toInt() != 0) {
        // A contact code of 0 is accepted without a check; any other must exist among the
        // customer's contacts for the head's account type and code.
        if (!esiste(QStringLiteral("SELECT 1 FROM Contatti WHERE IdContoTp = :tp AND IdConto = :c "
                                   "AND Progressivo = :k"),
                    {{QStringLiteral(":tp"), testo(value(QStringLiteral("IdContoTp")))},
                     {QStringLiteral(":c"), testo(value(QStringLiteral("IdConto")))},
                     {QStringLiteral(":k"), value(n).toInt()}}))
            rifiuta(QStringLiteral("Codice Contatto non valido"));
    } else if (n == QLatin1String("IdClienteFatt")) {
        // An empty billing customer clears its type. A set one defaults its type to the
        // customer's, then "CL", and its data is read with the last argument true; a failed read
        // restores the previous code.
        if (cambiato) {
            InterventiT t = testa();
            if (!t.IdClienteFatt.isEmpty()) {
                if (t.IdClienteFattTp.isEmpty())
                    t.IdClienteFattTp = t.IdContoTp.isEmpty() ? QStringLiteral("CL") : t.IdContoTp;
                if (!m_servizio->INT_LeggiDatiCliente(t, t.IdClienteFatt, 0, true))
                    rifiuta(QStringLiteral("Errore in lettura dati cliente di fatturazione"));
            } else {
                t.IdClienteFattTp.clear();
            }
            scriviTesta(t);
            m_varTesta = true;
        }
    } else if (n == QLatin1String("IdDestinazione")) {
        // `regolaDestinazione` checks the destination and copies its conditions even when
        // unchanged. Travel data and the public-tender reference are redone only on a change; a
        // reference no longer valid for the new head is emptied.
        regolaDestinazione();
        if (cambiato) {
            InterventiT t = testa();
            const QVariantMap a = anagraficheIntervento(*m_masters, Host::current().db(), t);
            m_servizio->VESK_DatiTrasferta(t, a.value(QStringLiteral("_CAP")).toString(),
                                           a.value(QStringLiteral("_CAPDD")).toString());
            scriviTesta(t);
            m_varTesta = true;
            if (!DMIVESK().VESK_CheckRiferimento(TDMIVESK::kDocRiferimentoModulo, t.NAMIdRiferimento,
                                                 t.Data, record().values(0)))
                putValue(QStringLiteral("NAMIdRiferimento"), QString());
        }
    } else if (n == QLatin1String("FlTipoDest")) {
        const int tipo = value(n).toInt();
        // Any type other than 1 drops a chosen destination; `regolaDestinazione` sets the type
        // back to 1 when a destination is chosen.
        if (isEditing() && tipo != 1 && value(QStringLiteral("IdDestinazione")).toInt() != 0) {
            putValue(QStringLiteral("IdDestinazione"), 0);
            m_varTesta = true;
        }
    } else if (n == QLatin1String("IdDestinazioneAmm") && value(n).toInt() != 0) {
        // Zero needs no check; any other administrative destination must exist under the head's
        // customer.
        if (!m_masters->accounts().destinazione(testo(value(QStringLiteral("IdContoTp"))),
                                                testo(value(QStringLiteral("IdConto"))),
                                                value(n).toInt()))
            rifiuta(QStringLiteral("Destinazione amministrativa non trovata"));
    } else if (n == QLatin1String("IdPagamento")) {
        regolaPagamento();
    } else if (n == QLatin1String("IdBanca")) {
        // A new bank empties the agency, which belongs to one bank.
        if (cambiato)
            putValue(QStringLiteral("IdAgenzia"), 0);
    } else if (n == QLatin1String("IdAgenzia") && value(n).toInt() != 0) {
        // An agency code is accepted only after a bank, and only when the pair exists.
        const int banca = value(QStringLiteral("IdBanca")).toInt();
        if (banca == 0)
            rifiuta(QStringLiteral("Deve essere prima specificata una banca!"));
        if (!m_masters->payments().agenzia(banca, value(n).toInt()))
            rifiuta(QStringLiteral("Codice Agenzia non valido!"));
    } else if (n == QLatin1String("IdDivisa")) {
        // An empty currency is accepted; `regolaDivisa` then uses the account currency. A set
        // currency must be valid at the document date.
        if (!testo(value(n)).isEmpty() &&
            !m_masters->currencies().divisaValida(testo(value(n)), value(QStringLiteral("Data")).toDate()))
            rifiuta(QStringLiteral("Divisa non esistente"));
        regolaDivisa();
        if (cambiato)
            m_varTesta = true;
    } else if (n == QLatin1String("IdEsenzione")) {
        if (cambiato)
            aggiornaEsenzioneRighe();
    } else if (n == QLatin1String("IdTipoIntervento")) {
        // An intervention type is refused while the head has no customer code.
        if (testo(value(QStringLiteral("IdConto"))).isEmpty())
            rifiuta(QStringLiteral("Attenzione nessun codice cliente impostato!"));
        regolaTipoIntervento(false);
    } else if (n == QLatin1String("IdChiamata") || n == QLatin1String("AnnoChiamata")) {
        if (cambiato)
            regolaChiamata();
    } else if (n == QLatin1String("IdTecnico")) {
        // Rows get the head's technician only when the module's `FlTecnici` is 1.
        if (cambiato && VESK_CfgModulo.FlTecnici == 1)
            aggiornaTecnicoRighe();
    } else if (n == QLatin1String("NrTecnici") ||
               std::any_of(std::begin(kOre), std::end(kOre),
                           [&](const char* o) { return n == QLatin1String(o); })) {
        regolaOrari(n);
    } else if (n == QLatin1String("DurataTotale") || n == QLatin1String("Trasferta")) {
        // Skipped while `m_inRicalcolo` is set, which is while `regolaOrari` writes the head.
        // `regolaOrari` then calls `regolaDurate` itself when the total changed.
        if (cambiato && !m_inRicalcolo)
            regolaDurate();
    } else if (n == QLatin1String("FlDaFatturare")) {
        // Any value other than 1 clears the suspended-invoice flag.
        if (value(n).toInt() != 1)
            putValue(QStringLiteral("FlFatturaSospesa"), 0);
    } else if (n == QLatin1String("IdTipoGuasto")) {
        // An empty or unknown fault type leaves the description empty.
        if (cambiato) {
            QString ds;
            if (!testo(value(n)).isEmpty()) {
                SqlQuery q(Host::current().db(),
                           QStringLiteral("SELECT DsTipoGuasto FROM PAST_TipiGuasto WHERE IdTipoGuasto = :g"));
                q.bind(QStringLiteral(":g"), testo(value(n))).exec();
                if (q.next())
                    ds = q.text(QStringLiteral("DsTipoGuasto"));
            }
            putValue(QStringLiteral("DsTipoGuasto"), ds);
        }
    } else if (n == QLatin1String("NAMIdRiferimento")) {
        if (!DMIVESK().VESK_CheckRiferimento(TDMIVESK::kDocRiferimentoModulo, testo(value(n)),
                                             value(QStringLiteral("Data")).toDate(), record().values(0)))
            rifiuta(QStringLiteral("Riferimento appalto pubblico non valido"));
    }
    // Head discounts, the payment discount and the currency change every row's amounts; the
    // save then rewrites every row, or the stored rows would keep their old net amounts.
    if (n.startsWith(QLatin1String("Sconto")) || n == QLatin1String("IdDivisa") ||
        n == QLatin1String("Cambio") || n == QLatin1String("IdPagamento")) {
        // Every row's display amounts are redone, including the rows of an unchanged value.
        for (int i = 0; i < rows().count(); ++i)
            CalcolaImportiRigo(i, true);
        // The head is marked for rewriting only when there are rows. A payment counts even when
        // unchanged, because `regolaPagamento` may have changed its discount.
        if (cambiato || n == QLatin1String("IdPagamento"))
            m_varTesta = m_varTesta || rows().count() > 0;
    }
    // The address display fields are refreshed after every accepted change, before the base
    // handler runs.
    aggiornaAnagrafiche();
    DocumentController::onValueChanged(field);
}

// An empty customer code does nothing. A type test that fails restores the previous code and
// aborts silently; a failed read of the customer restores it with a message.
void TFVeskViewGestioneInterventi::regolaCliente() {
    InterventiT t = testa();
    const QString conto = t.IdConto;
    if (conto.isEmpty())
        return;
    if (t.IdContoTp.isEmpty())
        t.IdContoTp = QStringLiteral("CL");
    if (!DMIVESK().VESK_TestContoTp(t.IdContoTp, conto, VESK_CfgModulo.IdStato, t.Data)) {
        putValue(QStringLiteral("IdConto"), m_valorePrecedente);
        throw SilentAbort();
    }
    // The customer fields follow the account, and the type defaults to "CL". The default reaches
    // the head only through `scriviTesta`.
    t.IdCliente = conto;
    t.IdClienteTp = t.IdContoTp;
    if (!m_servizio->INT_LeggiDatiCliente(t, conto, 0, false)) {
        putValue(QStringLiteral("IdConto"), m_valorePrecedente);
        throw UserError(QStringLiteral("Errore in lettura cliente"));
    }
    // Travel data are worked out from the customer's postcode and the destination's ("DD" block),
    // so they come after the customer data are read.
    const QVariantMap a = anagraficheIntervento(*m_masters, Host::current().db(), t);
    m_servizio->VESK_DatiTrasferta(t, a.value(QStringLiteral("_CAP")).toString(),
                                   a.value(QStringLiteral("_CAPDD")).toString());
    scriviTesta(t);
    // Currency and exemption follow the new customer in that order, and mode 1 lets the exemption
    // take the customer's declaration. The public-tender reference is checked again only for a
    // stored intervention.
    regolaDivisa();
    ControllaEsenzione(1);
    if (editState() == EditState::Edit &&
        !DMIVESK().VESK_CheckRiferimento(TDMIVESK::kDocRiferimentoModulo, t.NAMIdRiferimento, t.Data,
                                         record().values(0)))
        putValue(QStringLiteral("NAMIdRiferimento"), QString());
    // An obsolete customer is told, not refused.
    if (const auto c = m_masters->accounts().conto(t.IdContoTp, conto);
        c && c->has(QStringLiteral("IdStato")) && c->integer(QStringLiteral("IdStato")) == 10)
        KMessage(QStringLiteral("Attenzione! Cliente obsoleto!"), MsgType::Warning);
}

// The source is the destination when one is set, and the customer otherwise. An unknown
// destination restores the previous one and throws.
void TFVeskViewGestioneInterventi::regolaDestinazione() {
    const QString tp = testo(value(QStringLiteral("IdContoTp")));
    const QString conto = testo(value(QStringLiteral("IdConto")));
    const int dest = value(QStringLiteral("IdDestinazione")).toInt();
    std::optional<MasterRecord> fonte;
    if (dest != 0) {
        fonte = m_masters->accounts().destinazione(tp, conto, dest);
        if (!fonte) {
            putValue(QStringLiteral("IdDestinazione"), m_valorePrecedente);
            throw UserError(QStringLiteral("Destinazione diversa non trovata"));
        }
        if (value(QStringLiteral("FlTipoDest")).toInt() != 1)
            putValue(QStringLiteral("FlTipoDest"), 1);
    } else if (!conto.isEmpty()) {
        fonte = m_masters->accounts().conto(tp, conto);
    }
    if (fonte) {
        // A destination gives only what it states; the customer gives every value.
        for (const char* c : {"IdAgente1", "IdAgente2", "IdZona", "IdListino", "IdPagamento"}) {
            const QString campo = QString::fromLatin1(c);
            const QString v = fonte->has(campo) ? fonte->text(campo).trimmed() : QString();
            // A destination overwrites only the values it states, while the customer overwrites
            // every one, empty values included. Example: a destination with an empty `IdZona` and
            // `IdListino` "L2" keeps the head's zone and sets the price list to "L2".
            if ((dest == 0 || !v.isEmpty()) && v != testo(value(campo)))
                putValue(campo, v);
        }
        regolaPagamento();
    }
    // Mode 2 never takes a declaration, so a destination change applies only the module's
    // exemption rule.
    ControllaEsenzione(2);
}

// An empty or unknown payment sets the payment discount to zero; a known one writes its discount
// only when it differs.
void TFVeskViewGestioneInterventi::regolaPagamento() {
    const QString pagamento = testo(value(QStringLiteral("IdPagamento")));
    const auto p = pagamento.isEmpty() ? std::nullopt : m_masters->payments().pagamento(pagamento);
    if (!p) {
        putValue(QStringLiteral("ScontoPagamento"), QVariant::fromValue(Decimal()));
    } else if (Decimal::fromVariant(value(QStringLiteral("ScontoPagamento"))) != p->ScontoPagamento) {
        putValue(QStringLiteral("ScontoPagamento"), QVariant::fromValue(p->ScontoPagamento));
    }
    // Only a bank transfer is paid into an account of ours.
    if (!m_masters->payments().CheckPagamento(pagamento, QStringLiteral("BO")))
        putValue(QStringLiteral("IdContoBonifici"), QString());
}

// `m_kContratto` is reset on every call. Decimals come from the head's currency, or from the
// account currency when it is empty; an unreadable currency keeps the previous ones.
void TFVeskViewGestioneInterventi::regolaDivisa() {
    m_kContratto = 0;
    InterventiT t = testa();
    CurrencyService& c = m_masters->currencies();
    const QString divisa = t.IdDivisa.isEmpty() ? c.monetaConto() : t.IdDivisa;
    if (const auto d = c.LeggiDecimaliDivisa(divisa)) {
        m_decimaliValore = d->DecValore;
        m_decimaliPrezzo = d->DecPrezzo;
    }
    // With no currency or the account currency, the rate is 1 at the document date. Any other
    // currency reads its rate, and a missing rate throws.
    if (t.IdDivisa.isEmpty() || c.MonetaConto(t.IdDivisa)) {
        t.DataCambio = t.Data;
        t.Cambio = Decimal(1);
    } else if (!m_servizio->INT_LeggiDatiDivisa(t, t.IdDivisa)) {
        throw UserError(QStringLiteral("Cambio della divisa %1 non trovato").arg(t.IdDivisa));
    }
    scriviTesta(t);
}

// `modo` 0 is a date change, 1 a customer change and 2 a destination change.
void TFVeskViewGestioneInterventi::ControllaEsenzione(int modo) {
    // With declarations managed, a customer's declaration in force is taken at once, unless
    // one was already given in this editing; otherwise the module's exemption rule decides.
    if (m_imp.lettereIntento && modo != 2 && value(QStringLiteral("KLettera")).toInt() == 0 &&
        !m_assegnataLettera) {
        // A declaration valid at `DataInter` is taken without asking, and no module rule runs.
        const InterventiT t = testa();
        if (!t.IdConto.isEmpty() &&
            m_masters->vat().letteraValida(t.IdContoTp, t.IdConto, t.DataInter)) {
            selezionaLettera(false);
            return;
        }
    }
    // The module rule works on a copy of the head's values, and only a changed exemption is
    // written back and passed to the rows.
    QVariantMap t = record().values(0);
    const QString prima = testo(t.value(QStringLiteral("IdEsenzione")));
    DMIVESK().PERS_ImpostaIdEsenzione(false, t, t.value(QStringLiteral("DataInter")).toDate());
    const QString dopo = testo(t.value(QStringLiteral("IdEsenzione")));
    if (dopo != prima) {
        putValue(QStringLiteral("IdEsenzione"), dopo);
        aggiornaEsenzioneRighe();
    }
}

// Interactively, the absence of a valid declaration is an error; otherwise it is left silently. A
// declaration read without `KLettera` is always an error.
void TFVeskViewGestioneInterventi::selezionaLettera(bool interattivo) {
    const InterventiT t = testa();
    const auto lettera = m_masters->vat().letteraValida(t.IdContoTp, t.IdConto, t.DataInter);
    if (!lettera) {
        if (interattivo)
            throw UserError(QStringLiteral("Nessuna lettera di intento valida per il cliente alla data "
                                           "dell'intervento"));
        return;
    }
    if (!lettera->has(QStringLiteral("KLettera")))
        throw UserError(QStringLiteral("Errore in lettura lettera di intento"));
    putValue(QStringLiteral("KLettera"), lettera->integer(QStringLiteral("KLettera")));
    putValue(QStringLiteral("IdEsenzione"), lettera->text(QStringLiteral("IdEsenzione")).trimmed());
    // Marks that a declaration was given in this editing, so `ControllaEsenzione` does not pick
    // one again.
    m_assegnataLettera = true;
    aggiornaEsenzioneRighe();
}

void TFVeskViewGestioneInterventi::aggiornaEsenzioneRighe() {
    // The rows' VAT follows the exemption; an emptied one gives each row its own VAT back.
    const QString esenzione = testo(value(QStringLiteral("IdEsenzione")));
    // `m_esenzione` is the last exemption applied to the rows, so repeated calls with the same
    // value do not touch them.
    if (esenzione == m_esenzione)
        return;
    m_esenzione = esenzione;
    if (rows().count() == 0)
        return;
    Q_EMIT statusMessage(QStringLiteral("Aggiornamento righe in corso.."));
    for (int i = 0; i < rows().count(); ++i) {
        const InterventiR r = riga(i);
        QString iva = esenzione;
        // With no exemption, each row's VAT is rebuilt from its article's `IdIva`, or the row's
        // own code when it has no article or none is found, then adjusted for the row type.
        if (iva.isEmpty()) {
            QString base;
            if (!r.IdProdotto.trimmed().isEmpty()) {
                if (const auto a = m_masters->articles().articolo(r.IdProdotto))
                    base = a->text(QStringLiteral("IdIva"));
            }
            if (base.isEmpty())
                base = r.IdIva;
            iva = m_masters->CodiceIvaRigo(base, r.TipoRigo, kTipoDocumentoRigheInterventi);
        }
        // A loaded row becomes changed; a new row stays new (the copy keeps its state).
        if (iva != r.IdIva)
            putRowValue(i, QStringLiteral("IdIva"), iva);
    }
    Q_EMIT rowsChanged();
}

// A call number of 0 does nothing. A failed check restores the previous call and aborts silently.
// Only a new intervention asks for the call's rows.
void TFVeskViewGestioneInterventi::regolaChiamata() {
    InterventiT t = testa();
    if (t.IdChiamata == 0)
        return;
    QList<InterventiR> righe;
    if (!ControllaChiamata(Host::current().db(), t, ModoControlloChiamata::Inserimento, nuovo(),
                           nuovo() ? &righe : nullptr)) {
        putValue(QStringLiteral("IdChiamata"), m_valorePrecedente);
        throw SilentAbort();
    }
    // Compares the call's customer with the head's before the head is overwritten; only then is a
    // change visible.
    const bool clienteCambiato = t.IdConto != testo(value(QStringLiteral("IdConto")));
    scriviTesta(t);
    if (nuovo() && clienteCambiato) {
        // The customer of the call brings its conditions, as if it had been typed.
        InterventiT c = testa();
        if (m_servizio->INT_LeggiDatiCliente(c, c.IdConto, c.IdDestinazione, false)) {
            // The call's destination stays the call's.
            c.IdDestinazione = t.IdDestinazione;
            c.FlTipoDest = t.FlTipoDest;
            scriviTesta(c);
        }
        regolaDivisa();
        ControllaEsenzione(1);
    }
    for (const InterventiR& daChiamata : righe) {
        // `appendRow` makes the new row current, so `currentRow()` is the row to fill.
        appendRow();
        const int i = currentRow();
        InterventiR r = riga(i);
        r.KChiamateT = daChiamata.KChiamateT;
        r.KChiamateR = daChiamata.KChiamateR;
        r.IdTecnico = daChiamata.IdTecnico;
        if (daChiamata.TipoRigo != 0)
            r.TipoRigo = daChiamata.TipoRigo;
        r.Descrizione = daChiamata.Descrizione;
        r.Note01 = daChiamata.Note01;
        r.MatricolaProduttore = daChiamata.MatricolaProduttore;
        r.CodInterno = daChiamata.CodInterno;
        r.KImpiantiR = daChiamata.KImpiantiR;
        r.IdProdotto = daChiamata.IdProdotto;
        r.IdSchema = daChiamata.IdSchema;
        r.FlManProg = daChiamata.FlManProg;
        // A quantity already on the new row is kept; only a zero takes the call's.
        if (r.Quantita.isZero())
            r.Quantita = daChiamata.Quantita;
        scriviRiga(i, r);
        if (!r.IdProdotto.trimmed().isEmpty()) {
            // The article's data, with the call's own words kept.
            WindowController::guarded([&] { leggiDatiProdotto(i, true); });
            // Reading the article replaces text fields; the call's non-empty description and note
            // are put back over them.
            InterventiR letta = riga(i);
            if (!daChiamata.Descrizione.trimmed().isEmpty())
                letta.Descrizione = daChiamata.Descrizione;
            if (!daChiamata.Note01.trimmed().isEmpty())
                letta.Note01 = daChiamata.Note01;
            scriviRiga(i, letta);
        }
        CalcolaImportiRigo(i, false);
    }
    if (!righe.isEmpty()) {
        // The appended rows are not the row being typed, so no row is left marked for the check on
        // leaving.
        m_rigaToccata = -1;
        Q_EMIT rowsChanged();
    }
}

// Nothing is asked when there are no rows. Rows already on the head's technician are skipped; each
// other row gets the technician's warehouse and its stock refreshed.
void TFVeskViewGestioneInterventi::aggiornaTecnicoRighe() {
    if (rows().count() == 0)
        return;
    if (KMessage(QStringLiteral("Aggiorno tecnico su righe intervento ?"), MsgType::Confirmation,
                 MsgButtons::YesNo) != mrYes)
        return;
    const QString tecnico = testo(value(QStringLiteral("IdTecnico")));
    // Loaded rows become changed; new rows stay new, deleted rows stay deleted.
    for (int i = 0; i < rows().count(); ++i) {
        if (testo(rows().value(i, QStringLiteral("IdTecnico"))) == tecnico)
            continue;
        putRowValue(i, QStringLiteral("IdTecnico"), tecnico);
        putRowValue(i, QStringLiteral("IdMagazzino"), m_servizio->VESK_AssegnaMagazzinoTecnico(tecnico));
        aggiornaGiacenza(i);
    }
    Q_EMIT rowsChanged();
}

// Zero means a time not given. The secondary slot needs a start, may not start before the main
// end, and may not end before its start. Example: main end 12.00 and secondary start 11.30 is
// refused.
void TFVeskViewGestioneInterventi::regolaOrari(const QString& campo) {
    if (campo != QLatin1String("NrTecnici")) {
        const Decimal ora = Decimal::fromVariant(value(campo));
        // Minutes are below 60: 8.75 is no time, and the durations would come out wrong.
        if (!oraValida(ora)) {
            putValue(campo, m_valorePrecedente);
            throw UserError(QStringLiteral("Indicare un'orario valido compreso tra 0  e 24"));
        }
        const InterventiT t = testa();
        const auto rifiuta = [&](const char* messaggio) {
            putValue(campo, m_valorePrecedente);
            throw UserError(QString::fromUtf8(messaggio));
        };
        if (!t.OraFinSec.isZero() && t.OraIniSec.isZero())
            rifiuta("Impostare ora iniziale");
        if (!t.OraIniSec.isZero() && t.OraIniSec < t.OraFin)
            rifiuta("Impostare ora iniziale secondaria maggiore all'ora finale principale");
        if (!t.OraFinSec.isZero() && t.OraFinSec < t.OraIniSec)
            rifiuta("Impostare ora finale maggiore all'ora iniziale");
    }
    InterventiT t = testa();
    const Decimal primaTotale = t.DurataTotale;
    m_servizio->INT_calcolaDurataTesta(t);
    m_inRicalcolo = true;
    // The guard clears `m_inRicalcolo` even when a later step throws.
    const auto fine = qScopeGuard([this] { m_inRicalcolo = false; });
    scriviTesta(t);
    // Rows follow the durations only when the total changed during editing; the head's `Durata` is
    // worked out from the rows in every case.
    if (t.DurataTotale != primaTotale && isEditing())
        regolaDurate();
    ricalcolaDurata();
}

// Row category 2 takes the travel time, 3 the duration (only with `FlTecnici` 0), and 4 both.
// Example: duration 3 and travel 0.5 give 0.5, 3 and 3.5.
void TFVeskViewGestioneInterventi::regolaDurate() {
    // Only without a time unit and with a whole time slot do the head's hours make the rows'.
    if (!VESK_CfgModulo.IdUM.trimmed().isEmpty() || !isEditing())
        return;
    // A slot without its end is not a time worked yet.
    const InterventiT t = testa();
    if (t.OraFin.isZero())
        return;
    QList<int> righe;
    for (int i = 0; i < rows().count(); ++i) {
        const int cat = rows().value(i, QStringLiteral("CatRiga")).toInt();
        if (cat == 2 || cat == 4 || (cat == 3 && VESK_CfgModulo.FlTecnici == 0))
            righe << i;
    }
    if (righe.isEmpty())
        return;
    if (KMessage(QStringLiteral("Aggiorno righe tempi durata/trasferta ?"), MsgType::Confirmation,
                 MsgButtons::YesNo) != mrYes)
        return;
    for (int i : righe) {
        InterventiR r = riga(i);
        if (r.CatRiga == 2)
            r.Quantita = t.Trasferta;
        else if (r.CatRiga == 3)
            r.Quantita = t.DurataTotale;
        else
            r.Quantita = t.DurataTotale + t.Trasferta;
        scriviRiga(i, r);
        CalcolaImportiRigo(i, false);
    }
    Q_EMIT rowsChanged();
}

// The head's `Durata` comes from every working row through the service, and is written only when
// it differs.
void TFVeskViewGestioneInterventi::ricalcolaDurata() {
    QList<InterventiR> righe;
    for (int i = 0; i < rows().count(); ++i)
        righe << riga(i);
    const InterventiT t = testa();
    const Decimal durata = m_servizio->INT_CalcolaDurataRighe(t, righe, isEditing());
    if (durata != t.Durata)
        putValue(QStringLiteral("Durata"), QVariant::fromValue(durata));
}

// An empty type clears the remembered one, so typing the same type again brings its rows again.
void TFVeskViewGestioneInterventi::regolaTipoIntervento(bool daContratto) {
    const QString tipo = testo(value(QStringLiteral("IdTipoIntervento")));
    if (tipo.isEmpty()) {
        m_tipoIntervento.clear();
        return;
    }
    SqlQuery q(Host::current().db(),
               QStringLiteral("SELECT FlFatturare, DurataPre FROM PAST_TipIntervT WHERE IdTipoIntervento = :t"));
    q.bind(QStringLiteral(":t"), tipo).exec();
    if (!q.next()) {
        // An unknown type restores the previous value, or, from a contract, the type remembered
        // last.
        putValue(QStringLiteral("IdTipoIntervento"), daContratto ? QVariant(m_tipoIntervento)
                                                                : m_valorePrecedente);
        throw UserError(QStringLiteral("Codice Tipo Intervento non trovato!"));
    }
    putValue(QStringLiteral("FlDaFatturare"), q.integer(QStringLiteral("FlFatturare")));
    putValue(QStringLiteral("DurataPre"), QVariant::fromValue(q.decimal(QStringLiteral("DurataPre"))));
    // The billing flag and expected duration are re-read every time, but rows are handled only
    // when the type differs from the last one applied.
    if (tipo == m_tipoIntervento)
        return;
    m_tipoIntervento = tipo;
    if (rows().count() == 0) {
        accodaRigheTipo(tipo);
        return;
    }
    const int scelta = scegliAggiuntaRighe();
    switch (scelta) {
    case 0:
        accodaRigheTipo(tipo);
        break;
    case 1:
        // New rows go, stored rows are deleted; then the type's rows.
        while (rows().count() > 0) {
            DocumentController::selectRow(rows().count() - 1);
            DocumentController::deleteRow();
        }
        m_rigaToccata = -1;
        accodaRigheTipo(tipo);
        break;
    case 3:
        AggiornaDatiTipoIntervento();
        break;
    // Choice 2 and any value other than 0, 1 or 3 leave the rows as they are.
    default:
        break;
    }
}

} // namespace arv
