/*
 * Reads and writes HostConfig rows, one value per module, section and key, matched without case.
 * Values flagged secret are stored through a SecretBox and revealed on read. fetch is the single
 * look-up the reads build on: find reveals, display and list mask, and isSecret falls back on the
 * key's name. write and remove open their own write transaction unless the connection already has
 * one, so they join a caller's transaction. Without a box, reading or storing a secret throws with
 * m_keyProblem's text, while plain values keep working.
 */
#include "configstore.h"

#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"
#include "platform/where.h"

#include <QRegularExpression>

namespace arv {

ConfigStore::ConfigStore(Db& db, const SecretBox* box, QString keyProblem)
    : m_db(db), m_box(box), m_keyProblem(std::move(keyProblem)) {}

// A guess from the name: any key containing one of these words in any case, such as "DbPassword"
// or "ApiKey", counts as secret.
bool ConfigStore::looksSecret(const QString& key) {
    static const QRegularExpression re(QStringLiteral("password|passwd|pwd|secret|token|apikey"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(key).hasMatch();
}

// Throws only when a secret is actually needed, so a store without a key still handles plain
// values.
const SecretBox& ConfigStore::box() const {
    if (!m_box) {
        throw Error(m_keyProblem.isEmpty()
                        ? QStringLiteral("Chiave dei valori protetti non disponibile")
                        : m_keyProblem);
    }
    return *m_box;
}

// lower() on both sides makes the match case-insensitive; the returned Row carries the stored
// spelling, which write uses for its exact-match UPDATE.
std::optional<ConfigStore::Row> ConfigStore::fetch(const QString& module, const QString& section,
                                                   const QString& key) const {
    SqlQuery q(m_db, QStringLiteral("SELECT Modulo, Sezione, Chiave, Valore, FlSegreto "
                                    "FROM HostConfig WHERE lower(Modulo) = lower(:m) "
                                    "AND lower(Sezione) = lower(:s) AND lower(Chiave) = lower(:k)"));
    q.bind(QStringLiteral(":m"), module)
        .bind(QStringLiteral(":s"), section)
        .bind(QStringLiteral(":k"), key)
        .exec();
    // Only the first matching row is read.
    if (!q.next())
        return std::nullopt;
    return Row{q.text(QStringLiteral("Modulo")), q.text(QStringLiteral("Sezione")),
               q.text(QStringLiteral("Chiave")), q.text(QStringLiteral("Valore")),
               q.integer(QStringLiteral("FlSegreto")) != 0};
}

std::optional<QString> ConfigStore::find(const QString& module, const QString& section,
                                         const QString& key) const {
    const auto row = fetch(module, section, key);
    if (!row)
        return std::nullopt;
    // A secret's stored text goes through the box, which throws when no key is available.
    return row->secret ? box().reveal(row->value) : row->value;
}

QString ConfigStore::read(const QString& module, const QString& section,
                          const QString& key) const {
    // A missing key reads as an empty string, the same as a stored empty value; find tells the two
    // apart.
    return find(module, section, key).value_or(QString());
}

bool ConfigStore::isSecret(const QString& module, const QString& section,
                           const QString& key) const {
    const auto row = fetch(module, section, key);
    // A stored row's flag decides; for a key not stored yet the name decides, as write's Auto
    // would.
    return row ? row->secret : looksSecret(key);
}

QString ConfigStore::display(const QString& module, const QString& section,
                             const QString& key) const {
    const auto row = fetch(module, section, key);
    if (!row)
        return {};
    // Secrets show as mask(), never their text, so displaying needs no key.
    return row->secret ? mask() : row->value;
}

void ConfigStore::write(const QString& module, const QString& section, const QString& key,
                        const QString& value, Secrecy secrecy) {
    // Blank parts are refused; the insert stores the parts trimmed, while the look-ups use them as
    // given.
    if (module.trimmed().isEmpty() || section.trimmed().isEmpty() || key.trimmed().isEmpty())
        throw UserError(QStringLiteral("Modulo, sezione e chiave sono obbligatori"));
    // A transaction is opened only when none is running, so a caller's transaction covers this
    // write and its commit decides.
    std::optional<WriteTx> tx;
    if (!m_db.inTransaction())
        tx.emplace(m_db);
    // The row is looked up inside the transaction: another program may have stored the key
    // (in any case) since. Should it do so between the look-up and the insert, the unique index
    // refuses the insert and the second attempt finds its row.
    retryOnUniqueViolation(m_db, 2, [&](int) {
        const auto existing = fetch(module, section, key);
        bool secret = secrecy == Secrecy::Secret;
        // Under Auto, a row already secret stays secret; any secrecy other than Secret or Auto
        // stores plain text, even over a secret row.
        if (secrecy == Secrecy::Auto)
            secret = looksSecret(key) || (existing && existing->secret);
        // Protecting needs the box: without a key the write throws before any row is touched.
        const QString stored = secret ? box().protect(value) : value;
        if (existing) {
            // The UPDATE matches the spelling fetch found, so the row keeps its original case.
            SqlQuery q(m_db, QStringLiteral("UPDATE HostConfig SET Valore = :v, FlSegreto = :fl "
                                            "WHERE Modulo = :m AND Sezione = :s AND Chiave = :k"));
            q.bind(QStringLiteral(":v"), stored)
                .bind(QStringLiteral(":fl"), secret ? 1 : 0)
                .bind(QStringLiteral(":m"), existing->module)
                .bind(QStringLiteral(":s"), existing->section)
                .bind(QStringLiteral(":k"), existing->key)
                .exec();
            return;
        }
        SqlQuery q(m_db, QStringLiteral("INSERT INTO HostConfig (Modulo, Sezione, Chiave, Valore, "
                                        "FlSegreto) VALUES (:m, :s, :k, :v, :fl)"));
        q.bind(QStringLiteral(":m"), module.trimmed())
            .bind(QStringLiteral(":s"), section.trimmed())
            .bind(QStringLiteral(":k"), key.trimmed())
            .bind(QStringLiteral(":v"), stored)
            .bind(QStringLiteral(":fl"), secret ? 1 : 0)
            .exec();
    });
    // Committed here only when this call opened the transaction.
    if (tx)
        tx->commit();
}

bool ConfigStore::remove(const QString& module, const QString& section, const QString& key) {
    std::optional<WriteTx> tx;
    if (!m_db.inTransaction())
        tx.emplace(m_db);
    SqlQuery q(m_db, QStringLiteral("DELETE FROM HostConfig WHERE lower(Modulo) = lower(:m) "
                                    "AND lower(Sezione) = lower(:s) AND lower(Chiave) = lower(:k)"));
    q.bind(QStringLiteral(":m"), module)
        .bind(QStringLiteral(":s"), section)
        .bind(QStringLiteral(":k"), key)
        .exec();
    // The DELETE matches case-insensitively, so every case variant of the key goes and each counts
    // in rowsAffected.
    const bool removed = q.rowsAffected() > 0;
    if (tx)
        tx->commit();
    return removed;
}

QList<ConfigStore::Entry> ConfigStore::list(const QString& module) const {
    Where w;
    // With an empty module no condition is added, and every module's rows are listed.
    if (!module.isEmpty())
        w.add(QStringLiteral("lower(Modulo) = lower(?)"), {module});
    SqlQuery q(m_db, Where::apply(QStringLiteral("SELECT Modulo, Sezione, Chiave, Valore, "
                                                 "FlSegreto FROM HostConfig {WHERE XWHERE} "
                                                 "ORDER BY Modulo, Sezione, Chiave"),
                                  w));
    q.bind(w).exec();
    QList<Entry> out;
    while (q.next()) {
        // Secret values are masked in the list, so listing never needs the key.
        const bool secret = q.integer(QStringLiteral("FlSegreto")) != 0;
        out.append(Entry{q.text(QStringLiteral("Modulo")), q.text(QStringLiteral("Sezione")),
                         q.text(QStringLiteral("Chiave")),
                         secret ? mask() : q.text(QStringLiteral("Valore")), secret});
    }
    return out;
}

} // namespace arv
