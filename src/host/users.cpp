/*
 * UserRepository reads and writes the Utenti table through SqlQuery, mapping each row with
 * readUser over the shared kSelect column list. Every write runs inside a WriteTx that is
 * committed only as its last step, after every check has passed. add and update trim name and
 * e-mail before validate sees them, so the stored values and the checks agree.
 */
#include "users.h"

#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"

#include <QRegularExpression>

namespace arv {

namespace {
User readUser(const SqlQuery& q) {
    return User{q.integer(QStringLiteral("IdUtente")), q.text(QStringLiteral("DsUtente")),
                q.text(QStringLiteral("Email")), q.integer(QStringLiteral("FlAttivo")) != 0};
}
const QString kSelect = QStringLiteral("SELECT IdUtente, DsUtente, Email, FlAttivo FROM Utenti");
} // namespace

void UserRepository::validate(const User& user) {
    if (user.IdUtente <= 0)
        throw UserError(QStringLiteral("Il codice utente deve essere un numero maggiore di zero"));
    if (user.DsUtente.trimmed().isEmpty())
        throw UserError(QStringLiteral("Il nome dell'utente è obbligatorio"));
    if (user.DsUtente.trimmed().size() > 80)
        throw UserError(QStringLiteral("Il nome dell'utente supera 80 caratteri"));
    static const QRegularExpression mail(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    if (!user.Email.trimmed().isEmpty() && !mail.match(user.Email.trimmed()).hasMatch())
        throw UserError(QStringLiteral("Indirizzo e-mail non valido: %1").arg(user.Email));
}

QList<User> UserRepository::list() const {
    SqlQuery q(m_db, kSelect + QStringLiteral(" ORDER BY IdUtente"));
    q.exec();
    QList<User> out;
    while (q.next())
        out << readUser(q);
    return out;
}

std::optional<User> UserRepository::find(int id) const {
    SqlQuery q(m_db, kSelect + QStringLiteral(" WHERE IdUtente = :id"));
    q.bind(QStringLiteral(":id"), id).exec();
    if (!q.next())
        return std::nullopt;
    return readUser(q);
}

User UserRepository::add(const QString& name, const QString& email, int id) {
    User u{id, name.trimmed(), email.trimmed(), true};
    WriteTx tx(m_db);
    // With id 0 the lambda recomputes MAX+1 each time it runs (ids 1, 2, 5 give 6), so a number
    // taken in between is passed over; the count given is 100 for a picked number and 1 for a
    // given id.
    const bool pickNumber = id == 0;
    try {
    retryOnUniqueViolation(m_db, pickNumber ? 100 : 1, [&](int) {
        if (pickNumber) {
            SqlQuery next(m_db, QStringLiteral("SELECT COALESCE(MAX(IdUtente), 0) + 1 AS n FROM Utenti"));
            next.exec().next();
            u.IdUtente = next.integer(QStringLiteral("n"));
        }
        validate(u);
        SqlQuery ins(m_db, QStringLiteral("INSERT INTO Utenti (IdUtente, DsUtente, Email, FlAttivo) "
                                          "VALUES (:id, :ds, :em, 1)"));
        ins.bind(QStringLiteral(":id"), u.IdUtente)
            .bind(QStringLiteral(":ds"), u.DsUtente)
            .bind(QStringLiteral(":em"), u.Email)
            .exec();
    });
    } catch (const UniqueViolation&) {
        // The message shows the last number tried, which for a picked id is the one that collided.
        throw UserError(QStringLiteral("Il codice utente %1 è già usato").arg(u.IdUtente));
    }
    tx.commit();
    return u;
}

void UserRepository::update(const User& user) {
    User u = user;
    u.DsUtente = u.DsUtente.trimmed();
    u.Email = u.Email.trimmed();
    // Validation runs on the trimmed copy, so surrounding spaces neither fail the checks nor get
    // stored.
    validate(u);
    WriteTx tx(m_db);
    SqlQuery q(m_db, QStringLiteral("UPDATE Utenti SET DsUtente = :ds, Email = :em, FlAttivo = :fl "
                                    "WHERE IdUtente = :id"));
    q.bind(QStringLiteral(":ds"), u.DsUtente)
        .bind(QStringLiteral(":em"), u.Email)
        .bind(QStringLiteral(":fl"), u.FlAttivo ? 1 : 0)
        .bind(QStringLiteral(":id"), u.IdUtente)
        .exec();
    // No affected row means the id does not exist; this is reported before commit.
    if (q.rowsAffected() != 1)
        throw UserError(QStringLiteral("Utente %1 inesistente").arg(u.IdUtente));
    tx.commit();
}

void UserRepository::remove(int id) {
    WriteTx tx(m_db);
    // The count covers every user, active or not, and is read inside the same transaction as the
    // delete. With more than one user a missing id still reaches the "inesistente" error.
    SqlQuery count(m_db, QStringLiteral("SELECT COUNT(*) AS n FROM Utenti"));
    count.exec().next();
    if (count.integer(QStringLiteral("n")) <= 1)
        throw UserError(QStringLiteral("Impossibile eliminare l'unico utente della ditta"));
    SqlQuery q(m_db, QStringLiteral("DELETE FROM Utenti WHERE IdUtente = :id"));
    q.bind(QStringLiteral(":id"), id).exec();
    if (q.rowsAffected() != 1)
        throw UserError(QStringLiteral("Utente %1 inesistente").arg(id));
    tx.commit();
}

} // namespace arv
