/*
 * Read-only lookups over master tables in a MasterStore: fiscal years, fixed accounts, revenue
 * types, cost-centre configuration and distribution, and checks of cost centres, cost items and
 * references. Each method fetches rows by key through find, select or lastUpTo and maps their
 * fields into the small structs of the header. Several methods trim the codes they receive and
 * treat an empty code as absent before any lookup.
 */
#include "accounting.h"

namespace arv {

namespace {

// Any nonzero FlChiusura marks the year closed.
Esercizio toEsercizio(const MasterRecord& r) {
    return Esercizio{r.integer(QStringLiteral("Esercizio")), r.text(QStringLiteral("DsEsercizio")),
                     r.date(QStringLiteral("DataInizio")), r.date(QStringLiteral("DataFine")),
                     r.integer(QStringLiteral("FlChiusura")) != 0};
}

} // namespace

QList<Esercizio> AccountingService::esercizi() const {
    QList<Esercizio> out;
    for (const MasterRecord& r : m_store.select(QStringLiteral("ProtContabili")))
        out << toEsercizio(r);
    return out;
}

// The row lastUpTo returns for the date by DataInizio is kept only while its DataFine is not
// before the date. For example, a year running 2023-01-01 to 2023-12-31 with no later row gives
// nullopt for 2024-02-01.
std::optional<Esercizio> AccountingService::esercizioAl(const QDate& data) const {
    if (!data.isValid())
        return std::nullopt;
    const auto r =
        m_store.lastUpTo(QStringLiteral("ProtContabili"), {}, QStringLiteral("DataInizio"), data);
    if (!r || r->date(QStringLiteral("DataFine")) < data)
        return std::nullopt;
    return toEsercizio(*r);
}

// The causal's own row is keyed {nome, causal} and the general row {nome, empty}. An own row that
// exists wins even when its Valore is empty.
QString AccountingService::GetContoFisso(const QString& nome, const QString& idCausaleCont) const {
    if (!idCausaleCont.trimmed().isEmpty()) {
        if (const auto own =
                m_store.find(QStringLiteral("ContiFissi"), {nome, idCausaleCont.trimmed()}))
            return own->text(QStringLiteral("Valore"));
    }
    const auto general = m_store.find(QStringLiteral("ContiFissi"), {nome, QString()});
    return general ? general->text(QStringLiteral("Valore")) : QString();
}

std::optional<DatiRicavo> AccountingService::tipoRicavo(const QString& idTipoRicavo) const {
    if (idTipoRicavo.trimmed().isEmpty())
        return std::nullopt;
    const auto r = m_store.find(QStringLiteral("TipiRicavo"), {idTipoRicavo.trimmed()});
    // A revenue type whose FlUtilizzo flag is set is refused like an unknown one.
    if (!r || r->flag(QStringLiteral("FlUtilizzo")))
        return std::nullopt;
    return DatiRicavo{r->text(QStringLiteral("IdContoRicavo")),
                      r->text(QStringLiteral("IdContoCCR")), r->text(QStringLiteral("IdVoceCR")),
                      r->text(QStringLiteral("IdCommessa"))};
}

// The document kind's row is tried first, then the row of kind -1. The level fields are named by
// padding i+1 to two digits: FlLivello01 through FlLivello04.
std::optional<std::array<int, 4>> AccountingService::configContiCR(int tipoDocumento) const {
    auto r = m_store.find(QStringLiteral("ConfigContiCR"), {tipoDocumento, QString()});
    if (!r)
        r = m_store.find(QStringLiteral("ConfigContiCR"), {-1, QString()});
    if (!r)
        return std::nullopt;
    std::array<int, 4> levels{};
    for (int i = 0; i < 4; ++i)
        levels[static_cast<size_t>(i)] =
            r->integer(QStringLiteral("FlLivello%1").arg(i + 1, 2, 10, QLatin1Char('0')));
    return levels;
}

// Each distribution row is joined to its PeriodiRip row through IdPeriodo. Rows with an unknown
// period are skipped, and both period bounds count as inside.
QList<RipartizioneCCR> AccountingService::ripartizione(const QString& idContoTp,
                                                       const QString& idConto,
                                                       const QDate& data) const {
    QList<RipartizioneCCR> out;
    for (const MasterRecord& r :
         m_store.select(QStringLiteral("RipContiCCR"), {{QStringLiteral("IdContoTp"), idContoTp},
                                                        {QStringLiteral("IdConto"), idConto}})) {
        const auto period =
            m_store.find(QStringLiteral("PeriodiRip"), {r.text(QStringLiteral("IdPeriodo"))});
        if (!period)
            continue;
        const QDate from = period->date(QStringLiteral("DataInizio"));
        const QDate to = period->date(QStringLiteral("DataFine"));
        if (!(from <= data && to >= data))
            continue;
        out.append({idContoTp, idConto, r.text(QStringLiteral("IdContoCCR")),
                    r.text(QStringLiteral("IdVoceCR")), r.text(QStringLiteral("IdPeriodo")), from,
                    to, r.decimal(QStringLiteral("Percentuale"))});
    }
    return out;
}

bool AccountingService::contoAnalitico(const QString& idConto) const {
    // The account is looked up under the fixed first key "SC"; a missing row reads as false.
    const auto r = m_store.find(QStringLiteral("PianoConti"), {QStringLiteral("SC"), idConto});
    return r && r->flag(QStringLiteral("FlContAnalitica"));
}

// A non-empty code passes only when its row exists and its FlUtilizzo flag is not set.
bool AccountingService::TestCodiceCCR(const QString& idContoCCR, bool obbligatorio) const {
    if (idContoCCR.trimmed().isEmpty())
        return !obbligatorio;
    const auto r = m_store.find(QStringLiteral("CentriCR"), {idContoCCR.trimmed()});
    return r && !r->flag(QStringLiteral("FlUtilizzo"));
}

bool AccountingService::TestVoceCR(const QString& idVoceCR, bool obbligatorio) const {
    if (idVoceCR.trimmed().isEmpty())
        return !obbligatorio;
    const auto r = m_store.find(QStringLiteral("VociCR"), {idVoceCR.trimmed()});
    return r && !r->flag(QStringLiteral("FlUtilizzo"));
}

std::optional<MasterRecord> AccountingService::riferimento(const QString& idRiferimento) const {
    if (idRiferimento.trimmed().isEmpty())
        return std::nullopt;
    return m_store.find(QStringLiteral("NAMRiferimenti"), {idRiferimento.trimmed()});
}

// FlStato 2 wins over any date. A closed reference still reads as open on its DataChiusura day,
// since only a strictly earlier closing date counts. Any other FlStato value, or a missing date,
// gives Aperto.
StatoRiferimento AccountingService::statoRiferimento(const MasterRecord& r, const QDate& data) {
    const int state = r.integer(QStringLiteral("FlStato"));
    if (state == 2)
        return StatoRiferimento::Sospeso;
    const QDate closed = r.date(QStringLiteral("DataChiusura"));
    if (state == 1 && closed.isValid() && closed < data)
        return StatoRiferimento::Chiuso;
    const QDate opened = r.date(QStringLiteral("DataApertura"));
    if (state == 0 && opened.isValid() && data < opened)
        return StatoRiferimento::NonAncoraAperto;
    return StatoRiferimento::Aperto;
}

} // namespace arv
