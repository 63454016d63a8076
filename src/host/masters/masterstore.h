#pragma once

#include "masterrecord.h"
#include "mastertable.h"
#include "platform/db.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace arv {

/// Column = value conditions of a generic read.
using MasterFilter = QList<QPair<QString, QVariant>>;

/// The repository of the host's master tables: reads and writes any table described in
/// MasterTables by its description, with bound values only. Writes check the record first
/// (required codes, text lengths, numbers, references to other tables, the table's own rule)
/// and throw UserError with the text to show; a write runs in its own transaction, or in a
/// savepoint of the caller's.
class MasterStore {
public:
    explicit MasterStore(Db& db) : m_db(db) {}

    Db& db() { return m_db; }
    /// The description of a master table; throws Error for a table that is not one.
    static const MasterTable& table(const QString& name);

    /// A new record of the table with every column at its default.
    MasterRecord blank(const QString& table) const;
    /// The row with the given key values (in key order).
    std::optional<MasterRecord> find(const QString& table, const QVariantList& key) const;
    bool exists(const QString& table, const QVariantList& key) const;
    /// The rows whose columns equal the filter's values, ordered by `orderBy` (columns, each
    /// optionally followed by " DESC") or by the key.
    QList<MasterRecord> select(const QString& table, const MasterFilter& filter = {},
                               const QStringList& orderBy = {}) const;
    int count(const QString& table, const MasterFilter& filter = {}) const;
    /// Among the rows matching the filter, the one with the highest `column` not above
    /// `atMost` (the exchange rate of a day: the latest one on or before it).
    std::optional<MasterRecord> lastUpTo(const QString& table, const MasterFilter& filter,
                                         const QString& column, const QVariant& atMost) const;

    /// Writes a new row; columns the record lacks take their defaults. Returns the counter the
    /// database assigned for tables with one, 0 otherwise. A key already present is refused
    /// with "Codice già esistente: ..." .
    int insert(const MasterRecord& record);
    /// Rewrites the row with the record's key (columns the record lacks keep their stored
    /// values); "Record inesistente" when there is none.
    void update(const MasterRecord& record);
    /// Deletes a row; refused while another table uses it.
    void remove(const QString& table, const QVariantList& key);

    /// Checks a record as a write would; throws UserError.
    void validate(const MasterRecord& record);
    /// Turns the reference and rule checks on or off (lengths and required codes are always
    /// checked). Without them, writes inside the caller's transaction take no savepoint: the
    /// demo generator writes consistent data in bulk, and a failure ends its transaction.
    void setChecks(bool on) { m_checks = on; }

    /// Every column as the database returns it, converted to the description's kinds.
    static MasterRecord fromQuery(const MasterTable& def, const class SqlQuery& q);

private:
    MasterRecord normalized(const MasterRecord& record) const;
    void checkReferences(const MasterTable& def, const MasterRecord& record);
    template <class F> void inWrite(F&& work);

    Db& m_db;
    bool m_checks = true;
};

} // namespace arv
