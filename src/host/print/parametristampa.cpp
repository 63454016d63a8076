/*
 * Keeps the values of print windows per user in HostParametriStampa, one row per field, under the
 * user's id and the window code in upper case. leggi returns those rows as a field-to-text map.
 * scrivi deletes the code's rows and inserts one row per entry, all inside one WriteTx that is
 * committed after the last insert.
 */
#include "parametristampa.h"

#include "platform/db.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"

namespace arv {

QVariantMap ParametriStampa::leggi(const QString& codice) const {
    SqlQuery q(m_db, QStringLiteral("SELECT Campo, Valore FROM HostParametriStampa "
                                    "WHERE IdUtente = :u AND Codice = :c"));
    // The code is upper-cased here and in scrivi, so "fattura" and "FATTURA" share the same rows.
    q.bind(QStringLiteral(":u"), m_idUtente).bind(QStringLiteral(":c"), codice.toUpper()).exec();
    QVariantMap out;
    while (q.next())
        out.insert(q.text(QStringLiteral("Campo")), q.text(QStringLiteral("Valore")));
    return out;
}

void ParametriStampa::scrivi(const QString& codice, const QVariantMap& values) {
    WriteTx tx(m_db);
    // Deleting first makes scrivi a replace: a field missing from `values` is dropped, not kept
    // from an earlier save.
    SqlQuery del(m_db, QStringLiteral("DELETE FROM HostParametriStampa "
                                      "WHERE IdUtente = :u AND Codice = :c"));
    del.bind(QStringLiteral(":u"), m_idUtente).bind(QStringLiteral(":c"), codice.toUpper()).exec();
    SqlQuery ins(m_db, QStringLiteral("INSERT INTO HostParametriStampa "
                                      "(IdUtente, Codice, Campo, Valore) VALUES (:u, :c, :f, :v)"));
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const QVariant& v = it.value();
        QString text;
        // Decimal values and dates get locale-free text. A null value is stored as empty text.
        if (v.userType() == qMetaTypeId<Decimal>())
            text = v.value<Decimal>().toString();
        else if (v.typeId() == QMetaType::QDate)
            text = v.toDate().toString(Qt::ISODate);
        else if (!v.isNull())
            text = v.toString();
        // The one prepared insert is bound again and run for each entry.
        ins.bind(QStringLiteral(":u"), m_idUtente)
            .bind(QStringLiteral(":c"), codice.toUpper())
            .bind(QStringLiteral(":f"), it.key())
            .bind(QStringLiteral(":v"), text)
            .exec();
    }
    tx.commit();
}

} // namespace arv
