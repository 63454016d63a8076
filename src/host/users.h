#pragma once

#include "platform/db.h"

#include <QList>
#include <QString>

#include <optional>

namespace arv {

/// A host user (table Utenti).
struct User {
    int IdUtente = 0;
    QString DsUtente;
    QString Email;
    bool FlAttivo = true;
};

/// The host's users.
class UserRepository {
public:
    explicit UserRepository(Db& db) : m_db(db) {}

    QList<User> list() const;
    std::optional<User> find(int id) const;
    /// Adds a user; id 0 takes the next free number. Throws UserError for an empty name, an
    /// e-mail that is not one, or an id already taken.
    User add(const QString& name, const QString& email = {}, int id = 0);
    /// Saves name, e-mail and state of an existing user.
    void update(const User& user);
    /// Throws UserError with the reason when the user is missing or is the last one.
    void remove(int id);

    /// Checks a user before it is stored; throws UserError with the message.
    static void validate(const User& user);

private:
    Db& m_db;
};

} // namespace arv
