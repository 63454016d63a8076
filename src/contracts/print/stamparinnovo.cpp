/*
 * Turns a contract renewal result into the "rinnovo" report. Each renewed row becomes a record
 * marked _Parte 1, and each result and error text a record marked _Parte 2, all in the single
 * "righe" source. The company block, the run kind (provisional or final) and the deadline date are
 * set once as report values, not per record.
 */
#include "stamparinnovo.h"

#include "host/host.h"
#include "host/print/ditta.h"

namespace arv {

namespace {

// Keeps the amount as a Decimal inside the QVariant, with no conversion to text or double.
QVariant importo(const Decimal& d) {
    return QVariant::fromValue(d);
}

// _Parte 1 lets the layout tell these records apart from the message records in the same source;
// each record carries exactly one of _Rinnovata and _Adeguamento.
QVariantMap rigaStampa(const RigaRinnovata& r) {
    const ContrattiR& n = r.riga;
    return {{QStringLiteral("_Parte"), 1},
            {QStringLiteral("KContrattiT"), n.KContrattiT},
            {QStringLiteral("_Contratto"), r.contratto},
            {QStringLiteral("_Cliente"), r.cliente},
            // The adjustment row renews no row: its description is set apart.
            {r.kRinnovata == 0 ? QStringLiteral("_Adeguamento") : QStringLiteral("_Rinnovata"), 1},
            {QStringLiteral("IdProdotto"), n.IdProdotto},
            {QStringLiteral("Descrizione"), n.Descrizione},
            {QStringLiteral("DaData"), n.DaData},
            {QStringLiteral("AData"), n.AData},
            {QStringLiteral("Quantita"), importo(n.Quantita)},
            {QStringLiteral("Prezzo"), importo(n.Prezzo)},
            {QStringLiteral("PrezzoIstat"), importo(n.PrezzoIstat)},
            {QStringLiteral("ImportoNN"), importo(n.ImportoNN)}};
}

} // namespace

std::unique_ptr<Report> stampaRinnovo(Host& host, const RisultatoRinnovo& r) {
    QList<QVariantMap> righe;
    // All three lists end up in one source, so room is reserved for all of them.
    righe.reserve(r.righe.size() + r.risultati.size() + r.errori.size());
    for (const RigaRinnovata& riga : r.righe)
        righe << rigaStampa(riga);
    // Each text gets its own record holding only _Parte and the field named by campo, so a result
    // and an error never share a record.
    const auto messaggi = [&righe](const QStringList& testi, const QString& campo) {
        for (const QString& t : testi)
            righe << QVariantMap{{QStringLiteral("_Parte"), 2}, {campo, t}};
    };
    // Results are appended before errors, so in the source they follow the rows in that order.
    messaggi(r.risultati, QStringLiteral("_Risultato"));
    messaggi(r.errori, QStringLiteral("_Errore"));

    auto report = std::make_unique<Report>(
        ReportLayout::load(QStringLiteral("rinnovo"), host.company().folder()));
    report->setTitle(QStringLiteral("Rinnovo Contratti"));
    report->setSource(QStringLiteral("righe"), std::make_shared<RowsSource>(righe));
    const QVariantMap ditta = bloccoDitta(host);
    for (auto it = ditta.constBegin(); it != ditta.constEnd(); ++it)
        report->setValue(it.key(), it.value());
    report->setValue(QStringLiteral("_Elaborazione"),
                     r.provvisoria ? QStringLiteral("Elaborazione provvisoria")
                                   : QStringLiteral("Elaborazione definitiva"));
    report->setValue(QStringLiteral("_DataScadenza"), r.data);
    return report;
}

} // namespace arv
