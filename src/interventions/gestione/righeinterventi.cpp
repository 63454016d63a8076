// The rows of the intervention window: new-row defaults, article data, field rules, bundle
// checks, amounts and the row check run when a row is posted.

#include "finestrainterventi.h"
#include "interventistore.h"

#include "contracts/recordsql.h"
#include "contracts/righecontratto.h"
#include "core/configurazione.h"
#include "core/dmivesk.h"
#include "core/orari.h"
#include "core/modulo.h"
#include "host/host.h"
#include "host/hostsettings.h"
#include "host/kmessage.h"
#include "host/masters/masters.h"
#include "host/masters/pricing.h"
#include "host/masters/rowtypes.h"
#include "host/stock/stockservice.h"
#include "interventions/gestioneinterventi.h"
#include "platform/error.h"
#include "platform/sqlquery.h"

namespace arv {

namespace {

// Trims the variant's text so that codes made only of blanks compare as empty.
QString testo(const QVariant& v) {
    return v.toString().trimmed();
}


// Decimal text used in the bundle messages below.
QString numeroTesto(const Decimal& d) {
    return d.toString();
}

} // namespace

// Returns the 0-based index of the chosen option, or -1 when the choice is cancelled or not valid.
// It uses the installed chooser when there is one; otherwise it lists the options as "1 = …" lines
// in an input box that proposes 1.
int TFVeskViewGestioneInterventi::scegli(const QString& titolo, const QStringList& scelte) {
    if (sceltaMultipla())
        return sceltaMultipla()(titolo, scelte);
    // Without a dialog (vesk, tests) the choice is typed by its number.
    QStringList righe;
    for (int i = 0; i < scelte.size(); ++i)
        righe << QStringLiteral("%1 = %2").arg(i + 1).arg(scelte[i]);
    const std::optional<QString> risposta = KInputBox(titolo, righe.join(QLatin1Char('\n')),
                                                      QStringLiteral("1"));
    if (!risposta)
        return -1;
    bool ok = false;
    const int n = risposta->trimmed().toInt(&ok);
    // With four options, typing "2" returns 1, while "0", "5" or "abc" return -1.
    return ok && n >= 1 && n <= scelte.size() ? n - 1 : -1;
}

// Returns one of four actions, where 0 appends, 1 replaces, 2 does nothing and 3 only updates row
// data.
int TFVeskViewGestioneInterventi::scegliAggiuntaRighe() {
    const int n = scegli(QStringLiteral("Aggiunta righe intervento"),
                         {QStringLiteral("Accoda a righe intervento"),
                          QStringLiteral("Sostituisci a righe intervento"),
                          QStringLiteral("Nessuna Operazione"),
                          QStringLiteral("Aggiorna solo dati righe intervento")});
    // A cancelled or invalid choice maps to 2, so nothing is done to the rows.
    return n < 0 ? 2 : n;
}

void TFVeskViewGestioneInterventi::appendRow() {
    // The pending row is checked before the new one exists, so a refused row keeps the clerk on it
    // and its job and project can seed the new row.
    postaRiga();
    const InterventiT t = testa();
    DocumentController::appendRow();
    const int i = currentRow();
    InterventiR r = riga(i);
    r.KInterventiT = t.KInterventiT;
    // The row key comes from this window's own counter, not from the database.
    r.KInterventiR = ++m_contaRighe;
    // Rounds up to the block of 1024 after the current maximum, leaving numbering room between
    // rows: 0 becomes 1024, 1024 becomes 2048 and 1500 becomes 3072.
    m_maxNumOrdine = ((m_maxNumOrdine + 1023) / 1024 + 1) * 1024;
    r.NumOrdine = m_maxNumOrdine;
    r.ProgRiga = ++m_maxNumRiga;
    r.RifProgRiga = r.ProgRiga;
    r.IdIva = t.IdEsenzione;
    r.IdContoTp = t.IdContoTp;
    r.IdConto = t.IdConto;
    r.IdDestinazione = t.IdDestinazione;
    r.IdTecnico = t.IdTecnico;
    r.IdCommessa = m_idCommessaOld;
    r.IdProgetto = m_idProgettoOld;
    // A zero configured quantity leaves the quantity the base row was given.
    if (!VESK_CfgModulo.Quantita.isZero())
        r.Quantita = VESK_CfgModulo.Quantita;
    r.FlNonFatturare = VESK_CfgModulo.FlNonFatturare;
    // A new row is an article row until the clerk says otherwise.
    r.TipoRigo = m_masters->rowTypes()
                     .TRGetTipoRigoDefault(kTipoDocumentoRigheInterventi, RuoloTipoRigo::Prodotto)
                     .value_or(0);
    // The store follows the head's technician; leggiDatiProdotto and a technician change pick it
    // again later.
    r.IdMagazzino = m_servizio->VESK_AssegnaMagazzinoTecnico(t.IdTecnico);
    scriviRiga(i, r);
    Q_EMIT rowsChanged();
}

void TFVeskViewGestioneInterventi::postaRiga() {
    // m_rigaToccata is the last row given a value, and -1 means no row waits for its check.
    const int i = m_rigaToccata;
    if (i < 0 || i >= rows().count())
        return;
    // Flag 0 recomputes the amounts and then checks; a refusal throws SilentAbort, so the row
    // stays pending and the steps below do not run.
    ControllaRighe(i, 0);
    // Cleared only once the check has passed.
    m_rigaToccata = -1;
    if (rows().stato(i) == Stato::New) {
        // The next new row starts with this row's job and project.
        m_idCommessaOld = testo(rows().value(i, QStringLiteral("IdCommessa")));
        m_idProgettoOld = testo(rows().value(i, QStringLiteral("IdProgetto")));
    }
    // Duration and totals are refreshed only after a row passed its check.
    ricalcolaDurata();
    computeTotals();
}

bool TFVeskViewGestioneInterventi::selectRow(int row) {
    // Posting happens only when moving to another existing row; reselecting the same row or an
    // out-of-range index skips it.
    if (row != currentRow() && row >= 0 && row < rows().count()) {
        // The row left is posted: its check may keep the clerk on it.
        if (!WindowController::guarded([this] { postaRiga(); }))
            return false;
    }
    // A refused posting returns false above, so the selection does not move.
    return DocumentController::selectRow(row);
}

void TFVeskViewGestioneInterventi::deleteRow() {
    // Keeps m_rigaToccata on the same row after the current row is removed: deleting the pending
    // row drops its check, and deleting row 2 while row 5 is pending makes it 4.
    const int i = currentRow();
    if (i == m_rigaToccata)
        m_rigaToccata = -1;
    else if (m_rigaToccata > i)
        --m_rigaToccata;
    DocumentController::deleteRow();
    ricalcolaDurata();
    computeTotals();
}

// A field is closed when the base says so, when the row type does not allow it, or, for IdUm, when
// the row's article is unknown or does not allow its unit to change.
bool TFVeskViewGestioneInterventi::isRowReadOnly(const QString& field) const {
    if (DocumentController::isRowReadOnly(field))
        return true;
    const int i = currentRow();
    // With no current row only the base rule applies.
    if (i < 0)
        return false;
    const InterventiR r = riga(i);
    // What the row type does not allow stays closed.
    const auto tipo = m_masters->rowTypes().TRGetTipoRigo(r.TipoRigo, kTipoDocumentoRigheInterventi);
    // Fields starting with '_' are left out of the row-type rule.
    if (tipo && !field.startsWith(QLatin1Char('_')) && !RowTypeService::TRImpostaCampo(*tipo, field))
        return true;
    if (field.compare(QLatin1String("IdUm"), Qt::CaseInsensitive) == 0 && !r.IdProdotto.trimmed().isEmpty()) {
        const auto a = m_masters->articles().articolo(r.IdProdotto);
        return !a || !ArticleService::unitaModificabile(*a);
    }
    return false;
}

void TFVeskViewGestioneInterventi::setRowValue(const QString& field, const QVariant& value) {
    // Runs its checks before the value is stored, so a thrown error leaves the row unchanged.
    const FieldDef& f = rows().fields().require(field);
    const int i = currentRow();
    if (i >= 0) {
        const InterventiR r = riga(i);
        // A row taken from a customer offer keeps what the offer gave it.
        if (r.KOffertaR > 0) {
            if (f.name == QLatin1String("TipoRigo"))
                throw UserError(QStringLiteral("Valore non modificabile"));
            if (f.name == QLatin1String("IdProdotto"))
                throw UserError(QStringLiteral("Prodotto non modificabile (rigo proveniente da offerta cliente)"));
            if (f.name == QLatin1String("Quantita"))
                throw UserError(QStringLiteral("Impossibile modificare quantità, rigo preveniente da "
                                               "offerta. Cancellare il rigo e selezionarlo nuovamente "));
        }
        // Only a real change of code is checked; the same code with other spacing passes.
        if (f.name == QLatin1String("IdProdotto") && testo(value) != r.IdProdotto.trimmed()) {
            if (r.KImpiantiR > 0)
                throw UserError(QStringLiteral("Attenzione riga legata a impianto. codice non modificabile"));
            // Answering No aborts silently: the new code is not stored and no further message
            // appears.
            if (r.KContrattiR > 0 &&
                KMessage(QStringLiteral("Attenzione riga da contratto, continuo ?"), MsgType::Confirmation,
                         MsgButtons::YesNo) != mrYes)
                throw SilentAbort();
        }
        // Hours typed on the row are checked before they are stored.
        if ((f.name == QLatin1String("OraIni") || f.name == QLatin1String("OraFin"))) {
            if (!oraValida(Decimal::fromVariant(value)))
                throw UserError(QStringLiteral("Indicare un'orario valido compreso tra 0  e 24"));
        }
    }
    DocumentController::setRowValue(field, value);
    // Marks the row as pending, so leaving it, adding a row or posting runs its check.
    m_rigaToccata = currentRow();
}

// Runs after a value is stored. It derives the fields that depend on the changed one, then
// recomputes the displayed amounts for every field.
void TFVeskViewGestioneInterventi::onRowValueChanged(const FieldDef& field) {
    const int i = currentRow();
    const QString n = field.name;
    if (n == QLatin1String("TipoRigo")) {
        InterventiR r = riga(i);
        const auto tipo = m_masters->rowTypes().TRGetTipoRigo(r.TipoRigo, kTipoDocumentoRigheInterventi);
        if (!tipo)
            throw UserError(QStringLiteral("Tipo rigo non valido!"));
        // Valued types with unit quantity force the quantity to 1.
        if (tipo->valorizzato() && tipo->QtaUnitaria)
            r.Quantita = Decimal(1);
        // Fills VAT and revenue data that the new type may need when the row has no article.
        completaRigaValorizzata(r);
        scriviRiga(i, r);
    } else if (n == QLatin1String("IdProdotto")) {
        // Clearing the code leaves the previous article data on the row; only a non-blank code
        // reads the article and its price.
        if (!testo(rows().value(i, n)).isEmpty())
            leggiDatiProdotto(i, true);
    } else if (n == QLatin1String("IdUm")) {
        const InterventiR r = riga(i);
        if (!r.IdProdotto.trimmed().isEmpty() && !r.IdUm.trimmed().isEmpty()) {
            const auto a = m_masters->articles().articolo(r.IdProdotto);
            // An unknown article is also reported as an invalid unit.
            const auto fattore = a ? ArticleService::fattoreConversione(*a, r.IdUm) : std::nullopt;
            if (!fattore)
                throw UserError(QStringLiteral("Unità di misura non valida!"));
            putRowValue(i, QStringLiteral("FattConvProd"), QVariant::fromValue(*fattore));
        }
    } else if (n == QLatin1String("IdTecnico")) {
        // A new technician picks the store again and then the stock shown for it.
        putRowValue(i, QStringLiteral("IdMagazzino"),
                    m_servizio->VESK_AssegnaMagazzinoTecnico(testo(rows().value(i, n))));
        aggiornaGiacenza(i);
    } else if (n == QLatin1String("IdMagazzino")) {
        aggiornaGiacenza(i);
    } else if (n == QLatin1String("CatRiga") || n == QLatin1String("OraIni") ||
               n == QLatin1String("OraFin")) {
        InterventiR r = riga(i);
        // Duration is recomputed from the times. A category change also reapplies the intervention
        // type, using the _CAPDD and _CAP values read for the head.
        m_servizio->INT_calcolaDurataRigaTecnico(r);
        if (n == QLatin1String("CatRiga")) {
            InterventiT t = testa();
            const QVariantMap a = anagraficheIntervento(*m_masters, Host::current().db(), t);
            m_servizio->INT_AggiornaRigheTipoIntervento(t, r, a.value(QStringLiteral("_CAPDD")).toString(),
                                                        a.value(QStringLiteral("_CAP")).toString());
        }
        scriviRiga(i, r);
    } else if (n == QLatin1String("Quantita")) {
        // The bundle checks act only on new rows linked to a contract row.
        controllaMonte(i);
    } else if (n == QLatin1String("Prezzo")) {
        controllaMonteValore(i);
    }
    // Display only: the four shown amounts are written, not the row's own amount fields.
    CalcolaImportiRigo(i, true);
    DocumentController::onRowValueChanged(field);
}

void TFVeskViewGestioneInterventi::completaRigaValorizzata(InterventiR& r) {
    // A valued row without an article still needs its VAT, revenue type and revenue account:
    // the head's exemption or the host's default VAT for the row type, the host's defaults.
    const auto tipo = m_masters->rowTypes().TRGetTipoRigo(r.TipoRigo, kTipoDocumentoRigheInterventi);
    // Returns early for descriptive and article types and for rows that already have an article,
    // whose data comes from the article.
    if (!tipo || !tipo->valorizzato() || tipo->Prodotto || !r.IdProdotto.trimmed().isEmpty())
        return;
    AccountingService& contabilita = m_masters->accounting();
    if (r.IdIva.trimmed().isEmpty()) {
        const QString esenzione = testo(value(QStringLiteral("IdEsenzione")));
        r.IdIva = !esenzione.isEmpty()
                      ? esenzione
                      : m_masters->CodiceIvaRigo(m_masters->vat().ivaDefault(), r.TipoRigo,
                                                 kTipoDocumentoRigheInterventi);
    }
    if (r.IdTipoRicavo.trimmed().isEmpty())
        r.IdTipoRicavo = contabilita.GetContoFisso(QStringLiteral("IdTipoRicavo"));
    if (r.IdContoRicavo.trimmed().isEmpty()) {
        QVariantMap valori = valoriDaRecord(r);
        // The call may fill the accounts into the row's values; only when it returns true is the
        // row rebuilt from them.
        if (DMIVESK().VESK_ImpostaContiRigoDoc(TDMIVESK::kDocInterventi, record().values(0), valori))
            r = recordDaValori<InterventiR>(valori);
    }
    // Fallback order for the revenue account is the call above, then the revenue type's account
    // when revenue types are used, and finally the fixed account.
    if (r.IdContoRicavo.trimmed().isEmpty() && m_imp.tipiRicavo) {
        if (const auto ricavo = contabilita.tipoRicavo(r.IdTipoRicavo))
            r.IdContoRicavo = ricavo->IdContoRicavo;
    }
    if (r.IdContoRicavo.trimmed().isEmpty())
        r.IdContoRicavo = contabilita.GetContoFisso(QStringLiteral("IdRicavoForfait"));
}

// Loads an article into row i and writes the row. Errors come back prefixed with "Dati articolo:
// ", while SilentAbort passes through unchanged so a declined confirmation stays silent.
// assegnaPrezzoRiga decides whether the price is read.
void TFVeskViewGestioneInterventi::leggiDatiProdotto(int i, bool assegnaPrezzoRiga) {
    InterventiR r = riga(i);
    const InterventiT t = testa();
    try {
        const auto a = m_masters->articles().articolo(r.IdProdotto);
        if (!a)
            throw UserError(QStringLiteral("Codice prodotto non valido!"));
        // Descriptions are cut to 60 characters here and below.
        r.Descrizione = a->text(QStringLiteral("DsProdotto1")).left(60);
        r.IdUm = a->text(QStringLiteral("IdUM1"));
        // Conversion factor of the article's first unit, or 1 when it has none.
        r.FattConvProd = ArticleService::fattoreConversione(*a, r.IdUm).value_or(Decimal(1));
        // Article notes replace the row notes only when they are not blank and FlNoteFisse is not
        // 1.
        if (a->has(QStringLiteral("Note")) && a->integer(QStringLiteral("FlNoteFisse")) != 1 &&
            !a->text(QStringLiteral("Note")).trimmed().isEmpty())
            r.Note01 = a->text(QStringLiteral("Note"));
        // The customer's own code and description of the article.
        const auto codice = m_masters->articles().codiceConto(r.IdProdotto, t.IdContoTp, t.IdConto);
        // The customer's description replaces the article's only when the customer code has a
        // non-blank description.
        if (codice && !codice->text(QStringLiteral("DsCodProdotto")).trimmed().isEmpty()) {
            r.DsCodProdotto = codice->text(QStringLiteral("DsCodProdotto"));
            if (!codice->text(QStringLiteral("Descrizione")).trimmed().isEmpty())
                r.Descrizione = codice->text(QStringLiteral("Descrizione")).left(60);
        } else {
            // Cleared so a previous article's customer code does not stay on the row.
            r.DsCodProdotto.clear();
        }
        // The head's exemption wins over the article's VAT.
        r.IdIva = !t.IdEsenzione.trimmed().isEmpty()
                      ? t.IdEsenzione
                      : m_masters->CodiceIvaRigo(a->text(QStringLiteral("IdIva")), r.TipoRigo,
                                                 kTipoDocumentoRigheInterventi);
        // The row's technician chooses the store, and the head's technician is used when the row
        // has none.
        r.IdMagazzino = m_servizio->VESK_AssegnaMagazzinoTecnico(
            r.IdTecnico.trimmed().isEmpty() ? t.IdTecnico : r.IdTecnico);
        r.IdTipoRicavo = a->text(QStringLiteral("IdTipoRicavo"));
        if (assegnaPrezzoRiga)
            assegnaPrezzo(r);
        scriviRiga(i, r);
        // Without revenue types, the accounts are set from the stored row values after the write.
        if (!m_imp.tipiRicavo) {
            QVariantMap valori = rows().values(i);
            if (DMIVESK().VESK_ImpostaContiRigoDoc(TDMIVESK::kDocInterventi, record().values(0), valori))
                scriviRiga(i, recordDaValori<InterventiR>(valori));
        }
        aggiornaGiacenza(i);
    } catch (const SilentAbort&) {
        throw;
    } catch (const Error& e) {
        throw UserError(QStringLiteral("Dati articolo: ") + e.text());
    }
}

// Copies only the price and the five discounts from the priced values; a false return leaves r as
// it was.
void TFVeskViewGestioneInterventi::assegnaPrezzo(InterventiR& r) {
    QVariantMap riga = valoriDaRecord(r);
    bool flQuantita = false;
    TDatiListino listino;
    // A failed price reading leaves the price at 0.
    if (!DMIVESK().AssegnaPrezzoRigoDoc(record().values(0), riga, TDMIVESK::kDocInterventi, 0,
                                        m_kContratto, flQuantita, listino))
        return;
    const InterventiR prezzato = recordDaValori<InterventiR>(riga);
    r.Prezzo = prezzato.Prezzo;
    r.Sconto1 = prezzato.Sconto1;
    r.Sconto2 = prezzato.Sconto2;
    r.Sconto3 = prezzato.Sconto3;
    r.Sconto4 = prezzato.Sconto4;
    r.Sconto5 = prezzato.Sconto5;
    // The status message appears only when a price list entry was found.
    if (listino.Trovato)
        Q_EMIT statusMessage(QStringLiteral("Prezzo da listino"));
}

void TFVeskViewGestioneInterventi::aggiornaGiacenza(int i) {
    Host& host = Host::current();
    // Stock is taken at the intervention date once the warehouse protocol is set, otherwise at the
    // user's working date.
    const QDate data = value(QStringLiteral("ProtMagazzino")).toInt() > 0
                           ? value(QStringLiteral("DataInter")).toDate()
                           : host.user().DataLavoro;
    putRowValue(i, QStringLiteral("_Giacenza"), giacenzaRiga(*m_masters, host.db(), riga(i), data));
}

// Bundle check by quantity. It runs only on new rows linked to a contract row whose FlCopie is 1
// (capacity in Quantita) or 3 (capacity in QtaMonteOre).
void TFVeskViewGestioneInterventi::controllaMonte(int i) {
    InterventiR r = riga(i);
    if (rows().stato(i) != Stato::New || r.KContrattiR <= 0)
        return;
    SqlQuery q(Host::current().db(),
               QStringLiteral("SELECT FlCopie, Quantita, QtaMonteOre, QtaCopieUt FROM PAST_ContrattiR "
                              "WHERE KContrattiR = :k"));
    q.bind(QStringLiteral(":k"), r.KContrattiR).exec();
    if (!q.next())
        return;
    const int flCopie = q.integer(QStringLiteral("FlCopie"));
    if (flCopie != 1 && flCopie != 3)
        return;
    // A missing configured intervention type stops the check before anything is written.
    if (VESK_CfgModulo.IdTipoIntervento.trimmed().isEmpty())
        throw UserError(QStringLiteral("Codice tipo intervento non previsto nei parametri configurazione"));
    const Decimal capacita = flCopie == 1 ? q.decimal(QStringLiteral("Quantita"))
                                          : q.decimal(QStringLiteral("QtaMonteOre"));
    const Decimal usata = q.decimal(QStringLiteral("QtaCopieUt"));
    // An overused bundle has nothing left, not less than nothing: the excess is billed once.
    const Decimal residuo = qMax(capacita - usata, Decimal());
    // Reset first so a retyped quantity starts from a clean row.
    r.FlCopie = 0;
    r.QuantitaFatt = Decimal();
    // While the bundle has room the row is not billed.
    if (!residuo.isZero())
        r.FlNonFatturare = 1;
    // Capacity 10, used 7 and quantity 5 give a residue of 3 and an excess of 2. Yes sets FlCopie
    // 1 and QuantitaFatt 2; No keeps 0 and 0, with the row still not billed.
    if (r.Quantita > residuo) {
        const Decimal eccedenza = r.Quantita - residuo;
        const QString testoMessaggio =
            QStringLiteral("Attenzione \r\nQuantità Rilevata....<%1>\r\nQuantità Contratto...<%2>\r\n"
                           "Quantità Utilizzata..<%3>\r\nQuantità da Fatturare<%4>\r\n"
                           "Confermi generazione intervento da fatturare per quantità eccedente ?")
                .arg(numeroTesto(r.Quantita), numeroTesto(capacita), numeroTesto(usata),
                     numeroTesto(eccedenza));
        if (KMessage(testoMessaggio, MsgType::Confirmation, MsgButtons::YesNo) == mrYes) {
            // The billable part goes to the follow-up intervention; this row is not invoiced.
            r.FlCopie = 1;
            r.QuantitaFatt = eccedenza;
            r.FlNonFatturare = 1;
        }
    }
    // Written whether or not the excess was confirmed.
    scriviRiga(i, r);
}

// Bundle check by value for contract rows with FlCopie 2 or 4. Unlike the quantity check, the
// residue here can go below zero.
void TFVeskViewGestioneInterventi::controllaMonteValore(int i) {
    InterventiR r = riga(i);
    if (rows().stato(i) != Stato::New || r.KContrattiR <= 0)
        return;
    SqlQuery q(Host::current().db(),
               QStringLiteral("SELECT KContrattiR, ValCopieUt, ImportoNetto FROM PAST_ContrattiR "
                              "WHERE KContrattiR = :k AND FlCopie IN (2, 4)"));
    q.bind(QStringLiteral(":k"), r.KContrattiR).exec();
    if (!q.next())
        return;
    const Decimal valore = q.decimal(QStringLiteral("ImportoNetto"));
    const Decimal usato = q.decimal(QStringLiteral("ValCopieUt"));
    const Decimal residuo = valore - usato;
    // FlNonFatturare is only ever set here, never cleared.
    if (!residuo.isZero()) {
        r.FlNonFatturare = 1;
        scriviRiga(i, r);
    }
    // Shows the residue after this price: contract 1000, used 600 and price 150 show 250.
    KMessage(QStringLiteral("Situazione \r\nValore Impostato....<%1>\r\nValore Contratto...<%2>\r\n"
                            "Valore Utilizzato..<%3>\r\nValore Residuo<%4>")
                 .arg(numeroTesto(r.Prezzo), numeroTesto(valore), numeroTesto(usato),
                      numeroTesto(residuo - r.Prezzo)),
             MsgType::Information);
}

// Gathers the decimals and discount settings and hands the row to the shared amount rule. The four
// '_' display amounts are always written; the row itself is written only when soloVisualizzazione
// is false.
void TFVeskViewGestioneInterventi::CalcolaImportiRigo(int i, bool soloVisualizzazione) {
    // The one amount rule of intervention rows, at the value decimals of the head's currency.
    const InterventiT t = testa();
    InterventiR r = riga(i);
    ParametriImportiIntervento p;
    p.decimaliValore = m_decimaliValore;
    p.decimaliConto = Host::current().settings().decimals(2);
    p.scontiRiga = m_imp.scontiRiga;
    p.scontiTesta = m_imp.scontiTesta;
    p.segno = m_imp.segnoSconti;
    CurrencyService& c = m_masters->currencies();
    // A blank head currency means the account currency.
    const QString divisa = t.IdDivisa.trimmed().isEmpty() ? c.monetaConto() : t.IdDivisa;
    // Converts with the head's date and rate, taking a zero rate as 1.
    calcolaImportiRigaIntervento(t, r, p, [&](const Decimal& v) {
        return c.CalcValoreEURO(divisa, p.decimaliConto, t.DataCambio,
                                t.Cambio.isZero() ? Decimal(1) : t.Cambio, v);
    });
    putRowValue(i, QStringLiteral("_ImportoLordo"), QVariant::fromValue(r.ImportoLordo));
    putRowValue(i, QStringLiteral("_ImportoNetto"), QVariant::fromValue(r.ImportoNetto));
    putRowValue(i, QStringLiteral("_ImportoNN"), QVariant::fromValue(r.ImportoNN));
    putRowValue(i, QStringLiteral("_ControValNN"), QVariant::fromValue(r.ControValoreNN));
    if (!soloVisualizzazione)
        scriviRiga(i, r);
}

bool TFVeskViewGestioneInterventi::quantitaDaOrari(const InterventiR& r, int flag) const {
    // A row of travel or labour gets its quantity from the head's times: while they are not
    // typed yet (a row added from the type, an intervention not yet done) it may be 0.
    return r.CatRiga >= 2 && r.CatRiga <= 4 &&
           (flag == 1 || value(QStringLiteral("FlFatto")).toInt() == 0);
}

// Checks row i and writes it back with its completed fields. Any Error is shown as a warning
// prefixed "Controllo righe : " and turned into SilentAbort, so callers stop without a second
// message.
void TFVeskViewGestioneInterventi::ControllaRighe(int i, int flag) {
    try {
        if (flag == 0)
            CalcolaImportiRigo(i, false);
        InterventiR r = riga(i);
        Masters& m = *m_masters;
        const auto tipo = m.rowTypes().TRGetTipoRigo(r.TipoRigo, kTipoDocumentoRigheInterventi);
        if (!tipo)
            throw UserError(QStringLiteral("Tipo rigo non valido"));
        // VAT must exist. Then the revenue type is checked when revenue types are used, otherwise
        // the revenue account under "SC".
        const auto contabili = [&] {
            if (!m.store().exists(QStringLiteral("Iva"), {r.IdIva.trimmed()}))
                throw UserError(QStringLiteral("Codice Iva errato"));
            if (m_imp.tipiRicavo) {
                if (!m.accounting().tipoRicavo(r.IdTipoRicavo))
                    throw UserError(QStringLiteral("Tipo ricavo errato"));
            } else if (!m.store().exists(QStringLiteral("PianoConti"),
                                         {QStringLiteral("SC"), r.IdContoRicavo.trimmed()})) {
                throw UserError(QStringLiteral("Conto di ricavo non valido"));
            }
        };
        const auto analitica = [&] {
            if (!DMIVESK().VESK_ControllaDatiCCR(valoriDaRecord(r), false, true))
                throw SilentAbort();
        };
        // Article types are checked in a fixed order, article, accounts, quantity, store, project
        // and analysis, and the first failure stops the check.
        if (tipo->Prodotto) {
            if (!m.articles().articolo(r.IdProdotto))
                throw UserError(QStringLiteral("Codice prodotto errato"));
            contabili();
            if (r.Quantita.isZero() && !quantitaDaOrari(r, flag))
                throw UserError(QStringLiteral("Manca quantità"));
            if (r.IdMagazzino == 0)
                throw UserError(QStringLiteral("Manca Magazzino"));
            // A blank customer code takes the article code.
            if (r.DsCodProdotto.trimmed().isEmpty())
                r.DsCodProdotto = r.IdProdotto;
            if (!r.IdProgetto.trimmed().isEmpty() &&
                !m.store().exists(QStringLiteral("Progetti"), {r.IdProgetto.trimmed()}))
                throw UserError(QStringLiteral("Codice progetto non valido"));
            analitica();
        } else if (!tipo->descrittivo()) {
            contabili();
            analitica();
            if (r.Quantita.isZero() && !quantitaDaOrari(r, flag))
                throw UserError(tipo->QtaUnitaria ? QStringLiteral("Inserire quantità uguale a 1")
                                                  : QStringLiteral("Manca quantità"));
        }
        // The account type is set only when an account is present.
        r.IdContoRicavoTp = r.IdContoRicavo.trimmed().isEmpty() ? QString() : QStringLiteral("SC");
        scriviRiga(i, r);
        // A missing row technician only warns and does not refuse the row.
        if (VESK_CfgModulo.FlTecnici == 1 && r.IdTecnico.trimmed().isEmpty())
            KMessage(QStringLiteral("Attenzione nessun tecnico di riga impostato !"), MsgType::Warning);
    } catch (const SilentAbort&) {
        throw;
    } catch (const Error& e) {
        KMessage(QStringLiteral("Controllo righe : ") + e.text(), MsgType::Warning);
        throw SilentAbort();
    }
}

// Posts the pending row, then appends one row for each template row of the type, in template
// order. Each row is completed from the template, its article, the intervention type and the
// bundle, then checked with flag 1.
void TFVeskViewGestioneInterventi::accodaRigheTipo(const QString& idTipoIntervento) {
    postaRiga();
    SqlQuery q(Host::current().db(),
               recordsql::select<TipIntervR>(QStringLiteral(
                   " WHERE KTipoInterventoT IN (SELECT KTipoInterventoT FROM PAST_TipIntervT "
                   "WHERE IdTipoIntervento = :t) ORDER BY NumOrdine, KTipoInterventoR")));
    q.bind(QStringLiteral(":t"), idTipoIntervento).exec();
    const QList<TipIntervR> modello = recordsql::readAll<TipIntervR>(q);
    for (const TipIntervR& m : modello) {
        appendRow();
        const int i = currentRow();
        // The template's columns of the same name, except what a new row is given.
        InterventiR r = riga(i);
        const QVariantMap dalModello = valoriDaRecord(m);
        QVariantMap valori = valoriDaRecord(r);
        for (auto it = dalModello.constBegin(); it != dalModello.constEnd(); ++it) {
            static const QStringList kPropri = {QStringLiteral("KInterventiR"),
                                                QStringLiteral("KInterventiT"),
                                                QStringLiteral("NumOrdine"),
                                                QStringLiteral("ProgRiga"),
                                                QStringLiteral("RifProgRiga"),
                                                QStringLiteral("Stato")};
            // Copies only columns the row has, skipping the listed keys case-insensitively and
            // every column whose name starts with an uppercase 'K'.
            if (valori.contains(it.key()) && !kPropri.contains(it.key(), Qt::CaseInsensitive) &&
                !it.key().startsWith(QLatin1Char('K')))
                valori.insert(it.key(), it.value());
        }
        r = recordDaValori<InterventiR>(valori);
        // A template without a row type keeps the default given by appendRow.
        if (r.TipoRigo == 0)
            r.TipoRigo = riga(i).TipoRigo;
        if (r.IdMagazzino == 0)
            r.IdMagazzino = m_servizio->VESK_AssegnaMagazzinoTecnico(testo(value(QStringLiteral("IdTecnico"))));
        scriviRiga(i, r);
        // Template quantity, price and description, when set, override what the article gives; the
        // list price is read only for a zero template price.
        if (!r.IdProdotto.trimmed().isEmpty()) {
            const Decimal quantita = r.Quantita;
            const Decimal prezzo = r.Prezzo;
            const QString descrizione = r.Descrizione;
            leggiDatiProdotto(i, prezzo.isZero());
            InterventiR dopo = riga(i);
            if (!quantita.isZero())
                dopo.Quantita = quantita;
            if (!prezzo.isZero())
                dopo.Prezzo = prezzo;
            if (!descrizione.trimmed().isEmpty())
                dopo.Descrizione = descrizione;
            scriviRiga(i, dopo);
        }
        InterventiT t = testa();
        InterventiR dopo = riga(i);
        const QVariantMap a = anagraficheIntervento(*m_masters, Host::current().db(), t);
        m_servizio->INT_AggiornaRigheTipoIntervento(t, dopo, a.value(QStringLiteral("_CAPDD")).toString(),
                                                    a.value(QStringLiteral("_CAP")).toString());
        // Tried again after the type update in case the price is still zero.
        if (dopo.Prezzo.isZero() && !dopo.IdProdotto.trimmed().isEmpty())
            assegnaPrezzo(dopo);
        // Bundle matching applies only to rows with a category.
        if (dopo.CatRiga > 0)
            m_servizio->INT_AbbinamentoMonteContratto(t, dopo);
        completaRigaValorizzata(dopo);
        scriviRiga(i, dopo);
        CalcolaImportiRigo(i, false);
        // A template row the check refuses is still added, with the warning shown: the clerk
        // completes it, and the save checks it again.
        try {
            ControllaRighe(i, 1);
        } catch (const SilentAbort&) {
        }
        // Template rows are not left pending, so leaving them does not check them again.
        m_rigaToccata = -1;
    }
    ricalcolaDurata();
    computeTotals();
    Q_EMIT rowsChanged();
}

// Reapplies the head's intervention type to every row with a category; other rows are untouched.
// Each row is priced if it has no price, matched to its bundle, recomputed and checked with flag
// 1, and a refusal does not stop the loop.
void TFVeskViewGestioneInterventi::AggiornaDatiTipoIntervento() {
    InterventiT t = testa();
    // The head's reference data is read once for all rows.
    const QVariantMap a = anagraficheIntervento(*m_masters, Host::current().db(), t);
    for (int i = 0; i < rows().count(); ++i) {
        InterventiR r = riga(i);
        if (r.CatRiga <= 0)
            continue;
        m_servizio->INT_AggiornaRigheTipoIntervento(t, r, a.value(QStringLiteral("_CAPDD")).toString(),
                                                    a.value(QStringLiteral("_CAP")).toString());
        if (r.Prezzo.isZero() && !r.IdProdotto.trimmed().isEmpty())
            assegnaPrezzo(r);
        m_servizio->INT_AbbinamentoMonteContratto(t, r);
        scriviRiga(i, r);
        CalcolaImportiRigo(i, false);
        try {
            ControllaRighe(i, 1);
        } catch (const SilentAbort&) {
        }
    }
    ricalcolaDurata();
    computeTotals();
    Q_EMIT rowsChanged();
}

} // namespace arv
