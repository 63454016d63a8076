/*
 * Prepares, inserts and reads intervention heads (`InterventiT`) and their rows.
 * `GenerazioneInterventoT` fills a head's missing fields: a proposed number, dates, customer
 * defaults and exchange rate. `InserisciTesta` then stores the head, possibly under a later
 * number, and saves the numbering. The `INT_Leggi*` methods copy customer, contract or currency
 * data onto a head, and the `VESK_*` methods work out travel charges and a technician's warehouse.
 * Most of these methods share one lazily built `Masters` and report failures through
 * `mostraErrori` as a false result. The free functions in `interventi` read heads and rows, or
 * insert a row, on a `Db` they are given.
 */
#include "gestioneinterventi.h"

#include "contracts/contrattirecords.h"
#include "contracts/recordsql.h"
#include "core/configurazione.h"
#include "core/numerazione.h"
#include "host/classregistry.h"
#include "host/host.h"
#include "host/kmessage.h"
#include "host/masters/masters.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"

namespace arv {

namespace {

// Name under which `creaGestioneInterventi` asks the class registry for the service.
const QString kNomeClasse = QStringLiteral("TFVeskDMGestioneInterventi");

/// Shows a refusal or a database failure and gives false: the service's callers only roll back.
template <class F> bool mostraErrori(F&& f) {
    try {
        f();
        return true;
    } catch (const SilentAbort&) {
    } catch (const Error& e) {
        KMessage(e.text(), MsgType::Error);
    }
    return false;
}

// Whitespace counts as empty, so "  " is treated like "".
bool vuoto(const QString& s) {
    return s.trimmed().isEmpty();
}

/// The account's value of a column when the account has it, else empty.
QVariant da(const std::optional<MasterRecord>& r, const char* column) {
    const QString c = QString::fromLatin1(column);
    // A missing record or column gives an invalid `QVariant`, which `testo` turns into "" and
    // `intero` into 0.
    return r && r->has(c) ? r->value(c) : QVariant();
}

QString testo(const std::optional<MasterRecord>& r, const char* column) {
    return da(r, column).toString().trimmed();
}

int intero(const std::optional<MasterRecord>& r, const char* column) {
    return da(r, column).toInt();
}

Decimal sconto(const std::optional<MasterRecord>& r, int n) {
    const QString c = QStringLiteral("Sconto%1").arg(n);
    // Reads columns `Sconto1` to `Sconto5`; a missing one gives `Decimal()`.
    return r && r->has(c) ? r->decimal(c) : Decimal();
}

// `n` must be 1 to 5, as in every loop here; any other value indexes outside the array.
Decimal& scontoTesta(InterventiT& t, int n) {
    Decimal* s[] = {&t.Sconto1, &t.Sconto2, &t.Sconto3, &t.Sconto4, &t.Sconto5};
    return *s[n - 1];
}

/// The head's customer data emptied when its customer, or its contract, is not found.
void svuotaDatiCliente(InterventiT& t, bool contratto) {
    t.IdConto.clear();
    t.IdLingua = 0;
    t.IdBanca = 0;
    t.IdAgenzia = 0;
    t.IdDivisa.clear();
    for (int n = 1; n <= 5; ++n)
        scontoTesta(t, n) = Decimal();
    t.IdListino.clear();
    t.IdPagamento.clear();
    t.IdDestinazione = 0;
    t.IdDestinazioneAmm = 0;
    t.FlTipoDest = 0;
    // After a failed contract read, the exemption, transfer account, agents and zone are kept,
    // since `INT_LeggiDatiContratto` does not set them.
    if (contratto)
        return;
    t.IdEsclusione.clear();
    t.IdContoBonifici.clear();
    t.IdAgente1.clear();
    t.IdAgente2.clear();
    t.IdZona.clear();
}

} // namespace

TFVeskDMGestioneInterventi::TFVeskDMGestioneInterventi() = default;
// Both are defined here, where `Masters` is fully declared, so the default destructor can destroy
// `m_masters`.
TFVeskDMGestioneInterventi::~TFVeskDMGestioneInterventi() = default;

// Taken from the current host on every call, so the service follows whichever database the host
// has open.
Db& TFVeskDMGestioneInterventi::db() const {
    return Host::current().db();
}

Masters& TFVeskDMGestioneInterventi::masters() {
    // Built on first use: the service may be created before a company is open.
    if (!m_masters)
        m_masters = std::make_unique<Masters>(Host::current());
    return *m_masters;
}

std::unique_ptr<TFVeskDMGestioneInterventi> creaGestioneInterventi() {
    // The instance comes from the class registry under `kNomeClasse`, so callers receive whatever
    // class is registered there.
    return XGetDMClass<TFVeskDMGestioneInterventi>(kNomeClasse);
}

// Fills only what the caller left empty or zero, then checks that an intervention marked done has
// a technician and that a foreign currency has a rate. A refusal shows its text and returns false.
bool TFVeskDMGestioneInterventi::GenerazioneInterventoT(InterventiT& t) {
    return mostraErrori([&] {
        Masters& m = masters();
        if (!t.Data.isValid())
            t.Data = gUtente().DataLavoro;
        // The year drives the numbering, so it must come from the final `Data`.
        t.Anno = t.Data.year();
        // The number is only proposed here: the insert stores the one it actually used.
        if (t.IdIntervento == 0) {
            const int n = NumerazioneDocumenti(db()).RecuperaNumDoc(
                static_cast<int>(TipoProtocollo::Interventi), t.Anno, 0);
            // A number below 1 means no Interventi protocol exists for that year.
            if (n < 1)
                throw UserError(QStringLiteral("Protocolli Interventi non presenti!"));
            t.IdIntervento = n;
        }
        t.IdUtente = QString::number(gUtente().IdUtente);
        if (t.FlFatto == 1 && vuoto(t.IdTecnico))
            throw UserError(QStringLiteral("Tecnico intervento mancante!"));
        // Dates cascade: `DataInter` defaults to `Data`, and `DataPrev` defaults to the resulting
        // `DataInter`.
        if (!t.DataInter.isValid())
            t.DataInter = t.Data;
        if (!t.DataPrev.isValid())
            t.DataPrev = t.DataInter;
        // The customer defaults to the account, and its type to the account's type.
        if (vuoto(t.IdCliente)) {
            t.IdCliente = t.IdConto;
            if (vuoto(t.IdClienteTp))
                t.IdClienteTp = t.IdContoTp;
        }
        if (vuoto(t.IdClienteTp))
            t.IdClienteTp = t.IdContoTp;

        // When an invoicing customer is set, defaults come from it. For example, `IdClienteFatt`
        // "X" with an empty type and `IdContoTp` "CL" looks up account ("CL","X").
        const bool fattura = !vuoto(t.IdClienteFatt);
        const QString tp = fattura ? (vuoto(t.IdClienteFattTp) ? t.IdContoTp : t.IdClienteFattTp)
                                   : t.IdClienteTp;
        const QString conto = fattura ? t.IdClienteFatt : t.IdCliente;
        const auto cliente = m.accounts().conto(tp, conto);
        // An unknown customer applies no defaults and raises no error; only the exchange rate is
        // still settled below.
        if (cliente) {
            // A destination survives only with `FlTipoDest` 1, and a 1 with no destination drops
            // back to 0.
            if (t.FlTipoDest != 1)
                t.IdDestinazione = 0;
            if (t.FlTipoDest == 1 && t.IdDestinazione == 0)
                t.FlTipoDest = 0;
            std::optional<MasterRecord> dest;
            if (t.IdDestinazione > 0)
                dest = m.accounts().destinazione(t.IdClienteTp, t.IdCliente, t.IdDestinazione);
            // The destination's value where it has one, else the customer's.
            const auto valore = [&](const char* c) {
                // A blank or "0" destination value counts as unset. For example, a destination
                // `IdBanca` of 0 falls back to the customer's bank.
                const QVariant v = da(dest, c);
                return v.isValid() && !v.toString().trimmed().isEmpty() && v.toString() != QLatin1String("0")
                           ? v
                           : da(cliente, c);
            };
            // Remembered so that only an exemption filled in here is validated below; one set by
            // the caller is kept as given.
            const bool esenzioneVuota = vuoto(t.IdEsenzione);
            if (esenzioneVuota)
                t.IdEsenzione = valore("IdEsenzione").toString().trimmed();
            if (t.IdBanca == 0)
                t.IdBanca = valore("IdBanca").toInt();
            if (t.IdAgenzia == 0)
                t.IdAgenzia = valore("IdAgenzia").toInt();
            if (vuoto(t.IdDivisa))
                t.IdDivisa = valore("IdDivisa").toString().trimmed();
            if (vuoto(t.IdEsclusione))
                t.IdEsclusione = valore("IdEsclusione").toString().trimmed();
            if (vuoto(t.Referente))
                t.Referente = valore("Referente").toString().trimmed();
            if (vuoto(t.IdPagamento))
                t.IdPagamento = valore("IdPagamento").toString().trimmed();
            if (vuoto(t.IdListino))
                t.IdListino = valore("IdListino").toString().trimmed();
            if (vuoto(t.IdAgente1))
                t.IdAgente1 = valore("IdAgente1").toString().trimmed();
            if (vuoto(t.IdAgente2))
                t.IdAgente2 = valore("IdAgente2").toString().trimmed();
            if (t.IdDestinazioneAmm == 0)
                t.IdDestinazioneAmm = valore("IdDestinazioneAmm").toInt();
            // The check uses the intervention date and the same account that supplied the
            // defaults.
            if (esenzioneVuota && !vuoto(t.IdEsenzione) &&
                !m.vat().esenzioneValida(t.IdEsenzione, t.DataInter, tp, conto))
                t.IdEsenzione.clear();
            // Each zero discount takes the customer's, never the destination's.
            for (int n = 1; n <= 5; ++n)
                if (scontoTesta(t, n).isZero())
                    scontoTesta(t, n) = sconto(cliente, n);
            // The transfer account is copied only when the payment's movement type has
            // `FlTipoPagamento` "BO", in any case. A missing payment or movement type gives empty
            // text and no match.
            if (vuoto(t.IdContoBonifici) && !vuoto(t.IdPagamento)) {
                const auto pag = m.store().find(QStringLiteral("Pagamenti"), {t.IdPagamento});
                const QString tipoMov = testo(pag, "IdTipoMovimento");
                const auto mov = tipoMov.isEmpty()
                                     ? std::nullopt
                                     : m.store().find(QStringLiteral("TipiMovimento"), {tipoMov});
                if (testo(mov, "FlTipoPagamento").compare(QLatin1String("BO"),
                                                          Qt::CaseInsensitive) == 0)
                    t.IdContoBonifici = testo(cliente, "IdContoBonifici");
            }
        }
        // Only a zero `Cambio` is filled. No currency, or the account currency, gets rate 1 dated
        // `DataInter`; any other currency needs a rate at `DataInter`.
        if (t.Cambio.isZero()) {
            if (!vuoto(t.IdDivisa) && !m.currencies().MonetaConto(t.IdDivisa)) {
                const auto cambio = m.currencies().cambioAl(t.IdDivisa, t.DataInter);
                if (!cambio)
                    throw UserError(QStringLiteral("Cambio della divisa %1 non trovato al %2")
                                        .arg(t.IdDivisa, t.DataInter.toString(QStringLiteral("dd/MM/yyyy"))));
                t.DataCambio = cambio->DataCambio;
                t.Cambio = cambio->Cambio;
            } else {
                t.DataCambio = t.DataInter;
                t.Cambio = Decimal(1);
            }
        }
    });
}

// Inserts the head under its proposed number. The generated `KInterventiT` is stored in `t` and
// returned.
int TFVeskDMGestioneInterventi::InserisciTesta(InterventiT& t, bool avvisoData) {
    Db& d = db();
    const int tipo = static_cast<int>(TipoProtocollo::Interventi);
    int chiave = 0;
    int numero = t.IdIntervento;
    retryOnUniqueViolation(d, 100, [&](int tentativo) {
        if (tentativo > 0) {
            // Another user took the number: the next free one after it.
            numero = std::max(numero + 1, NumerazioneDocumenti(d).RecuperaNumDoc(tipo, t.Anno, 0));
        }
        t.IdIntervento = numero;
        chiave = recordsql::insert(d, t, QStringLiteral("KInterventiT"));
    });
    t.KInterventiT = chiave;
    // Runs after the insert so that the number saved is the one actually used. Failures here are
    // thrown, not shown, because this method does not use `mostraErrori`.
    if (!NumerazioneDocumenti(d).SalvaNumDoc(tipo, t.Anno, avvisoData, t.Data, 0, t.IdIntervento,
                                             0))
        throw UserError(QStringLiteral("Errore in aggiornamento protocolli documento!"));
    return chiave;
}

// Overwrites the head's customer fields with the account's values, whatever they held, and an
// empty account type means "CL". With `clienteFattura` the head's account and destination stay as
// they are.
bool TFVeskDMGestioneInterventi::INT_LeggiDatiCliente(InterventiT& t, const QString& idConto,
                                                      int idDestinazione, bool clienteFattura) {
    return mostraErrori([&] {
        Masters& m = masters();
        const QString tp = vuoto(t.IdContoTp) ? QStringLiteral("CL") : t.IdContoTp;
        const auto cliente = m.accounts().conto(tp, idConto);
        if (!cliente) {
            // The caller says what it could not read ("Errore in lettura dati cliente!").
            svuotaDatiCliente(t, false);
            throw SilentAbort();
        }
        if (!clienteFattura) {
            t.IdContoTp = tp;
            t.IdConto = idConto;
        }
        t.IdAgente1 = testo(cliente, "IdAgente1");
        t.IdAgente2 = testo(cliente, "IdAgente2");
        t.IdBanca = intero(cliente, "IdBanca");
        t.IdAgenzia = intero(cliente, "IdAgenzia");
        t.IdDivisa = testo(cliente, "IdDivisa");
        for (int n = 1; n <= 5; ++n)
            scontoTesta(t, n) = sconto(cliente, n);
        t.IdPagamento = testo(cliente, "IdPagamento");
        t.IdListino = testo(cliente, "IdListino");
        t.IdEsclusione = testo(cliente, "IdEsclusione");
        t.IdContoBonifici = testo(cliente, "IdContoBonifici");
        t.IdDestinazioneAmm = intero(cliente, "IdDestinazioneAmm");
        t.IdZona = testo(cliente, "IdZona");
        if (clienteFattura)
            return;
        int dest = idDestinazione;
        // With no destination asked for, the account's `FlDestinazioni` value is used as the
        // destination id.
        if (dest == 0)
            dest = intero(cliente, "FlDestinazioni");
        t.IdDestinazione = dest;
        t.FlTipoDest = dest > 0 ? 1 : 0;
        if (dest == 0)
            return;
        const auto d = m.accounts().destinazione(tp, idConto, dest);
        // An unknown destination keeps `IdDestinazione` and `FlTipoDest` 1 but adds no overrides.
        if (!d)
            return;
        // A destination overrides only what it states.
        for (const auto& [col, campo] :
             {std::pair{"IdListino", &t.IdListino}, std::pair{"IdPagamento", &t.IdPagamento},
              std::pair{"IdAgente1", &t.IdAgente1}, std::pair{"IdAgente2", &t.IdAgente2},
              std::pair{"IdZona", &t.IdZona}}) {
            const QString v = testo(d, col);
            if (!v.isEmpty())
                *campo = v;
        }
    });
}

bool TFVeskDMGestioneInterventi::INT_LeggiDatiContratto(int kContrattiT, InterventiT& t) {
    return mostraErrori([&] {
        // Only the first contract read is used; none clears the customer data and returns false
        // silently.
        SqlQuery q(db(), recordsql::select<ContrattiT>(QStringLiteral(" WHERE KContrattiT = :k")));
        q.bind(QStringLiteral(":k"), kContrattiT).exec();
        const QList<ContrattiT> trovati = recordsql::readAll<ContrattiT>(q);
        if (trovati.isEmpty()) {
            svuotaDatiCliente(t, true);
            throw SilentAbort();
        }
        const ContrattiT& c = trovati.first();
        t.IdBanca = c.IdBanca;
        t.IdAgenzia = c.IdAgenzia;
        t.IdDivisa = c.IdDivisa;
        t.Sconto1 = c.Sconto1;
        t.Sconto2 = c.Sconto2;
        t.Sconto3 = c.Sconto3;
        t.Sconto4 = c.Sconto4;
        t.Sconto5 = c.Sconto5;
        t.IdPagamento = c.IdPagamento;
        t.FlTipoDest = c.FlTipoDest;
        t.IdDestinazione = c.IdDestinazione;
        // The contract names the price list its work is priced with.
        t.IdListino = c.IdListino;
        t.IdDestinazioneAmm = c.IdDestinazioneAmm;
    });
}

// Returns false on an invalid currency, a missing rate or any `Error`, without a message. The rate
// is dated `t.Data`, not `DataInter`.
bool TFVeskDMGestioneInterventi::INT_LeggiDatiDivisa(InterventiT& t, const QString& idDivisa) {
    try {
        CurrencyService& c = masters().currencies();
        if (!c.divisaValida(idDivisa, t.Data))
            return false;
        // Assigned before the rate is looked up, so a missing rate returns false with `IdDivisa`
        // changed and `Cambio` as it was.
        t.IdDivisa = idDivisa;
        const auto cambio = c.cambioAl(idDivisa, t.Data);
        if (!cambio)
            return false;
        // The account currency keeps rate 1 dated `t.Data`, whatever rate the lookup returned.
        t.DataCambio = c.MonetaConto(idDivisa) ? t.Data : cambio->DataCambio;
        t.Cambio = c.MonetaConto(idDivisa) ? Decimal(1) : cambio->Cambio;
        return true;
    } catch (const Error&) {
        return false;
    }
}

// Sets `Trasferta` and `ValoreTrasferta` from the customer's own travel record or, failing that,
// from the postal code's.
void TFVeskDMGestioneInterventi::VESK_DatiTrasferta(InterventiT& t, const QString& capCliente,
                                                    const QString& capDestinazione) {
    // The destination's own record before the account's; only the first decides.
    QString sql = QStringLiteral("SELECT FlDaCap, Trasferta, Prezzo FROM PAST_DatiCliDes "
                                 "WHERE IdContoTp = :tp AND IdConto = :c AND ");
    sql += t.IdDestinazione > 0 ? QStringLiteral("(IdDestinazione = :d OR IdDestinazione = 0)")
                                : QStringLiteral("IdDestinazione = 0");
    // Descending order puts the destination's row before the account-wide row with
    // `IdDestinazione` 0.
    SqlQuery q(db(), sql + QStringLiteral(" ORDER BY IdDestinazione DESC"));
    q.bind(QStringLiteral(":tp"), t.IdContoTp).bind(QStringLiteral(":c"), t.IdConto);
    if (t.IdDestinazione > 0)
        q.bind(QStringLiteral(":d"), t.IdDestinazione);
    q.exec();
    // `FlDaCap` 0 takes the row's own values; any other value, or no row, uses the postal code.
    if (q.next() && q.integer(QStringLiteral("FlDaCap")) == 0) {
        t.Trasferta = q.decimal(QStringLiteral("Trasferta"));
        t.ValoreTrasferta = q.decimal(QStringLiteral("Prezzo"));
        return;
    }
    // Nothing found leaves no travel: a previous customer's must not stay on the head.
    t.Trasferta = Decimal();
    t.ValoreTrasferta = Decimal();
    // The destination's postal code is used only when a destination is set and the code is not
    // blank.
    const QString cap = t.IdDestinazione > 0 && !vuoto(capDestinazione) ? capDestinazione
                                                                        : capCliente;
    if (vuoto(cap))
        return;
    const auto r = masters().store().find(QStringLiteral("Cap"), {cap.trimmed()});
    if (!r)
        return;
    t.Trasferta = r->decimal(QStringLiteral("UT_Trasferta"));
    t.ValoreTrasferta = r->decimal(QStringLiteral("UT_Prezzo"));
}

// The technician's warehouse when it is above 0, else the module's configured one when above 0,
// else the host's default.
int TFVeskDMGestioneInterventi::VESK_AssegnaMagazzinoTecnico(const QString& idTecnico) {
    if (!vuoto(idTecnico)) {
        SqlQuery q(db(), QStringLiteral("SELECT IdMagazzino FROM PAST_Tecnici WHERE IdTecnico = :t"));
        q.bind(QStringLiteral(":t"), idTecnico.trimmed()).exec();
        if (q.next() && q.integer(QStringLiteral("IdMagazzino")) > 0)
            return q.integer(QStringLiteral("IdMagazzino"));
    }
    if (VESK_CfgModulo.IdMagazzino > 0)
        return VESK_CfgModulo.IdMagazzino;
    return Host::current().settings().defaultWarehouse();
}

void TFVeskDMGestioneInterventi::INT_AggiornoStatoChiamataSuInterventoDaChiamate(int kChiamateT,
                                                                               int stato) {
    // Sets the state on every intervention linked to the call, not only one.
    SqlQuery q(db(), QStringLiteral("UPDATE PAST_InterventiT SET FlChiamataChiusa = :s "
                                    "WHERE KChiamateT = :k"));
    q.bind(QStringLiteral(":s"), stato).bind(QStringLiteral(":k"), kChiamateT).exec();
}

void TFVeskDMGestioneInterventi::AzzeraRiferimentiSuContatori(int kInterventiT) {
    // Clears the link from every contract counter that points at this intervention.
    SqlQuery q(db(), QStringLiteral("UPDATE PAST_ContrattiRConta SET KInterventiT = 0 "
                                    "WHERE KInterventiT = :k"));
    q.bind(QStringLiteral(":k"), kInterventiT).exec();
}

namespace interventi {

// Reads the head by key and gives `nullopt` when none exists, taking the first row otherwise.
std::optional<InterventiT> leggiTesta(Db& db, int kInterventiT) {
    SqlQuery q(db, recordsql::select<InterventiT>(QStringLiteral(" WHERE KInterventiT = :k")));
    q.bind(QStringLiteral(":k"), kInterventiT).exec();
    const QList<InterventiT> r = recordsql::readAll<InterventiT>(q);
    if (r.isEmpty())
        return std::nullopt;
    return r.first();
}

QList<InterventiR> leggiRighe(Db& db, int kInterventiT) {
    SqlQuery q(db, recordsql::select<InterventiR>(
                       QStringLiteral(" WHERE KInterventiT = :k ORDER BY NumOrdine, KInterventiR")));
    q.bind(QStringLiteral(":k"), kInterventiT).exec();
    return recordsql::readAll<InterventiR>(q);
}

int inserisciRiga(Db& db, const InterventiR& riga) {
    // Returns the generated `KInterventiR` of the new row.
    return recordsql::insert(db, riga, QStringLiteral("KInterventiR"));
}

} // namespace interventi

} // namespace arv
