/*
 * Serves master translations from the Traduzioni table through a per-instance cache keyed by
 * table, code and language, so each combination reaches the database at most once.
 */
#include "traduzioni.h"

#include "platform/sqlquery.h"

namespace arv {

const Traduzione& Traduzioni::traduzione(const QString& tabella, const QString& codice,
                                         int idLingua) {
    const QString chiave = tabella + QLatin1Char(';') + codice + QLatin1Char(';') +
                           QString::number(idLingua);
    auto it = m_cache.find(chiave);
    if (it != m_cache.end())
        return *it;
    Traduzione t;
    // A language below 1 or an empty code skips the query. That empty result is cached all the
    // same, as is a code with no row.
    if (idLingua >= 1 && !codice.isEmpty()) {
        SqlQuery q(m_db, QStringLiteral("SELECT Descrizione, Note FROM Traduzioni WHERE "
                                        "Tabella = :t AND Codice = :c AND IdLingua = :l"));
        q.bind(QStringLiteral(":t"), tabella)
            .bind(QStringLiteral(":c"), codice)
            .bind(QStringLiteral(":l"), idLingua)
            .exec();
        if (q.next()) {
            t.Descrizione = q.text(QStringLiteral("Descrizione"));
            t.Note = q.text(QStringLiteral("Note"));
        }
    }
    return *m_cache.insert(chiave, t);
}

} // namespace arv
