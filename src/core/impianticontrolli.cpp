/*
 * Provides the installation checks used elsewhere in the module: a pure warranty-label function
 * and three database helpers. The helpers look up interventions, contract links and an
 * installation's heading. Each helper takes the connection as a parameter and runs one
 * parameterised query. Only the deletion check talks to the user, through KMessage.
 */
#include "impianticontrolli.h"

#include "host/dates.h"
#include "host/kmessage.h"
#include "platform/sqlquery.h"

namespace arv {

QString VESK_EtichettaGaranzia(const QDate& dataScGaranzia, const QDate& dataObsolescenza,
                               int giorniAvviso, const QDate& oggi) {
    // The obsolescence test comes first, so a retired installation gets no label even when it has
    // a valid warranty date.
    if (dataObsolescenza.isValid())
        return {};
    if (!dataScGaranzia.isValid())
        return QStringLiteral("[ Prodotto non in garanzia ]");
    if (oggi > dataScGaranzia)
        return QStringLiteral("[ Garanzia prodotto scaduta ]");
    // Example: with the end on 31 March and giorniAvviso 30, the window starts on 1 March
    // inclusive and runs to 31 March. On 1 April the test above has already given "scaduta".
    if (oggi >= dataScGaranzia.addDays(-giorniAvviso))
        return QStringLiteral("[ Garanzia prodotto in scadenza ]");
    return QStringLiteral("[ Prodotto in garanzia ]");
}

namespace {

// True when the query returns at least one row. The key is always bound as :k, so each query must
// name its parameter that way.
bool esiste(Db& db, const QString& sql, int chiave) {
    SqlQuery q(db, sql);
    // bind returns the query, so exec can be chained onto it.
    q.bind(QStringLiteral(":k"), chiave).exec();
    return q.next();
}

} // namespace

bool VESK_VerificaCancellazioneConImp(Db& db, TipoCancellazione tipo, int chiave) {
    switch (tipo) {
    case TipoCancellazione::Impianto:
        if (esiste(db, QStringLiteral("SELECT KInterventiT FROM PAST_InterventiT "
                                      "WHERE KImpiantiT = :k LIMIT 1"),
                   chiave)) {
            KMessage(QStringLiteral("Attenzione. Impianto movimento su interventi !"),
                     MsgType::Warning);
            return false;
        }
        return true;
    case TipoCancellazione::Chiamata:
        if (esiste(db, QStringLiteral("SELECT KInterventiT FROM PAST_InterventiT "
                                      "WHERE KChiamateT = :k LIMIT 1"),
                   chiave)) {
            KMessage(QStringLiteral("Attenzione. Ci sono interventi collegati !"),
                     MsgType::Warning);
            return false;
        }
        return true;
    case TipoCancellazione::Contratto:
        // Contracts are not queried here and fall through to the final true.
        break;
    }
    return true;
}

bool VESK_VerificaContrattoImpianto(Db& db, int kContrattiT, int kImpiantiT) {
    SqlQuery q(db, QStringLiteral("SELECT KImpiantiT FROM vVESK_ImpiantiContratti "
                                  "WHERE KContrattiT = :c AND KImpiantiT = :i"));
    q.bind(QStringLiteral(":c"), kContrattiT).bind(QStringLiteral(":i"), kImpiantiT).exec();
    // Only whether a row exists matters; no column is read.
    return q.next();
}

QString VESK_RiportaEstremiImpianto(Db& db, int kImpiantiT) {
    // A key of 0 means no installation and skips the query.
    if (kImpiantiT == 0)
        return {};
    SqlQuery q(db, QStringLiteral("SELECT IdImpianto, Serie, Data, DsImpianto "
                                  "FROM PAST_ImpiantiT WHERE KImpiantiT = :k"));
    q.bind(QStringLiteral(":k"), kImpiantiT).exec();
    if (!q.next())
        return {};
    return q.text(QStringLiteral("IdImpianto")) + QLatin1Char('/') +
           QString::number(q.integer(QStringLiteral("Serie"))) + QStringLiteral("  DEL: ") +
           DataToStringa(q.date(QStringLiteral("Data"))) + QStringLiteral(" - ") +
           q.text(QStringLiteral("DsImpianto"));
}

} // namespace arv
