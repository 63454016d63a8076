#pragma once

#include <QString>
#include <QVariantMap>

namespace arv {

class Db;

/// The parameters of a print window kept per user between uses (table HostParametriStampa):
/// one row per field, keyed by user and window code, written in one transaction. Values are
/// stored as locale-free text (dates yyyy-MM-dd, numbers with a point) and given back as text:
/// the window converts them by its fields' types.
class ParametriStampa {
public:
    ParametriStampa(Db& db, int idUtente) : m_db(db), m_idUtente(idUtente) {}
    /// The values kept for the window `codice` (field name -> text); empty when none.
    QVariantMap leggi(const QString& codice) const;
    /// Replaces the values kept for `codice`.
    void scrivi(const QString& codice, const QVariantMap& values);

private:
    Db& m_db;
    int m_idUtente;
};

} // namespace arv
