#pragma once

#include "platform/dialect.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace arv {

class MasterRecord;
class MasterStore;

/// Column kinds of the host's master tables.
enum class MasterColKind {
    Code,    ///< VARCHAR(n) NOT NULL without default: a code that must be given
    Text,    ///< VARCHAR(n) NOT NULL DEFAULT ''
    Memo,    ///< long text, NOT NULL DEFAULT ''
    Small,   ///< SMALLINT NOT NULL DEFAULT d (flags, small numbers)
    Integer, ///< INTEGER NOT NULL DEFAULT d
    Decimal, ///< NUMERIC(19,6) NOT NULL DEFAULT 0: amounts, prices, quantities, rates
    Date,    ///< nullable date in the dialect's canonical form (NULL = no date)
    Identity ///< record counter assigned by the database (the table's key)
};

/// The values a small-integer column admits, with their captions.
using MasterChoices = QList<QPair<int, QString>>;
/// The codes a text column offers, with their captions.
using MasterTextChoices = QList<QPair<QString, QString>>;

/// Where a window picks the values of a column from a table the masters do not describe (the
/// users, the VAT registers' series): searched and described there, 0 meaning none.
struct MasterPick {
    QString table;      ///< a table, or a derived table with its alias (program text)
    QString codeColumn;
    QString textColumn;
    bool anyCode = false; ///< a value not (yet) in the table is admitted
};

/// The documents' languages, picked by name (0: none, or all for a template).
MasterPick languagePick();

struct MasterColumn {
    QString name;
    MasterColKind kind = MasterColKind::Text;
    int length = 0;        ///< Code, Text
    int defaultInt = 0;    ///< Small, Integer
    QString label;         ///< Italian caption for windows and messages
    int decimals = 2;      ///< Decimal: the places a window keeps and shows
    bool flag = false;     ///< Small: 0 or 1, a yes/no
    MasterChoices choices; ///< Small: the values admitted (empty: any)
    MasterChoices names;   ///< Small: names the windows show for known values (any admitted)
    MasterTextChoices textChoices; ///< Code, Text: the codes the windows offer by name
    QVariant proposed;             ///< the value a window proposes for a new record
    int since = 0;         ///< the schema step that added it (0: made with its table)
    QString section;       ///< the section (a tab of the windows' form) this column opens
    bool listed = false;   ///< a column of the windows' list of records
    MasterPick pick;       ///< a look-up of the windows only (no check by the store)
};

/// A reference to another table: the values of `columns` must name a row of `table` whose
/// `targetColumns` hold them (plus the fixed `targetValues`). A reference whose values are all
/// empty or zero is not checked.
struct MasterLookup {
    QStringList columns;
    QString table;
    QStringList targetColumns;
    QString message; ///< the refusal, "%1" = the value(s)
    QList<QPair<QString, QVariant>> targetValues = {};
    /// Checked only when this column of the record holds this value (none: always).
    QPair<QString, QVariant> onlyWhen = {};
};

/// A table whose rows refer to this one: deleting a row they use is refused with `message`.
struct MasterUse {
    QString table;
    QStringList columns; ///< in `table`, matching the key columns in order ("" skips one)
    QString message;
};

/// The description of one master table: the single source of its DDL, of the generic
/// repository's checks and of the code-table windows.
class MasterTable {
public:
    MasterTable(QString name, QString description);

    MasterTable& code(const QString& column, int length, const QString& label = {});
    MasterTable& text(const QString& column, int length, const QString& label = {});
    MasterTable& memo(const QString& column, const QString& label = {});
    MasterTable& small(const QString& column, const QString& label = {}, int defaultValue = 0);
    MasterTable& integer(const QString& column, const QString& label = {}, int defaultValue = 0);
    /// A yes/no column (SMALLINT 0 or 1).
    MasterTable& flag(const QString& column, const QString& label, int defaultValue = 0);
    /// A small-integer column that admits only the listed values.
    MasterTable& choice(const QString& column, const QString& label, const MasterChoices& choices,
                        int defaultValue = 0);
    /// The text column described last offers these codes by their names in the windows (the
    /// code is what is stored; a code not in the list is kept as it is).
    MasterTable& offers(const MasterTextChoices& choices);
    /// The small-integer column described last shows these values by name in the windows, while
    /// any value is admitted (kinds of documents the modules add their own to).
    MasterTable& named(const MasterChoices& names);
    /// The column described last is picked in the windows from another table (see MasterPick).
    MasterTable& picks(const MasterPick& pick);
    /// The column described last starts with `value` in a new record of the windows (the
    /// table's own default is unchanged).
    MasterTable& proposes(const QVariant& value);
    MasterTable& decimal(const QString& column, const QString& label = {}, int decimals = 2);
    MasterTable& date(const QString& column, const QString& label = {});
    MasterTable& identity(const QString& column);
    /// The column described last was added to the table by schema step `step`: the table's
    /// CREATE leaves it out and that step adds it (addedColumnStatements), so databases made
    /// before and after the change end up alike.
    MasterTable& since(int step);
    /// The five row discounts Sconto1..Sconto5.
    MasterTable& discounts();
    /// The next column described opens a section of the windows' form (a tab).
    MasterTable& section(const QString& name);
    /// The columns the windows' list of records shows (and filters on, when textual).
    MasterTable& listed(const QStringList& columns);
    /// The code users know a row by, when the key has more parts ("IdConto" of a customer).
    MasterTable& userCode(const QString& column);
    const QString& userCodeColumn() const { return m_userCode; }
    /// The primary key (not for identity tables, whose counter is the key).
    MasterTable& key(const QStringList& columns);
    MasterTable& index(const QStringList& columns, bool unique = false);
    MasterTable& lookup(const MasterLookup& lookup);
    MasterTable& usedBy(const QString& table, const QStringList& columns, const QString& message);
    /// A check of the whole record before it is written; throws UserError.
    MasterTable& validator(std::function<void(const MasterRecord&, MasterStore&)> check);

    const QString& name() const { return m_name; }
    const QString& description() const { return m_description; }
    const QList<MasterColumn>& columns() const { return m_columns; }
    const MasterColumn* column(const QString& name) const;
    const QStringList& keyColumns() const { return m_key; }
    bool hasIdentity() const { return !m_identity.isEmpty(); }
    const QString& identityColumn() const { return m_identity; }
    const QList<MasterLookup>& lookups() const { return m_lookups; }
    const QList<MasterUse>& deleteChecks() const { return m_deleteChecks; }
    const std::function<void(const MasterRecord&, MasterStore&)>& check() const { return m_check; }

    /// CREATE TABLE and CREATE INDEX statements for the dialect (columns of the first shape).
    QStringList createStatements(const Dialect& dialect) const;
    /// ALTER TABLE statements adding the columns of schema step `step`.
    QStringList addedColumnStatements(const Dialect& dialect, int step) const;
    /// The value a new record starts with in `column`.
    QVariant defaultValue(const MasterColumn& column) const;

private:
    MasterTable& add(const QString& column, MasterColKind kind, int length, int defaultValue,
                     const QString& label);

    QString m_name;
    QString m_description;
    QList<MasterColumn> m_columns;
    QString m_pendingSection;
    QString m_userCode;
    QStringList m_key;
    QString m_identity;
    QList<QPair<QStringList, bool>> m_indexes;
    QList<MasterLookup> m_lookups;
    QList<MasterUse> m_deleteChecks;
    std::function<void(const MasterRecord&, MasterStore&)> m_check;
};

} // namespace arv
