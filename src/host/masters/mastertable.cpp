/*
 * Builds the description of one master table through chained calls that each append a column or
 * set a table property and return the same object, then turns that description into starting
 * values and SQL text. Modifiers such as offers, named, picks, proposes and since change the
 * column appended last, so they must come right after the call that adds it. section stores a
 * pending name that only the next added column takes. createStatements emits the table with the
 * columns whose since is 0, and addedColumnStatements emits ALTER TABLE for the columns of one
 * later step; both build each column through the same per-kind declaration helper.
 */
#include "mastertable.h"

#include "platform/decimal.h"

#include <QDate>

namespace arv {

MasterTable::MasterTable(QString name, QString description)
    : m_name(std::move(name)), m_description(std::move(description)) {
}

// Every column builder ends here. The label falls back to the column name when none is given, so
// messages and windows always have a caption.
MasterTable& MasterTable::add(const QString& column, MasterColKind kind, int length,
                              int defaultValue, const QString& label) {
    MasterColumn c;
    c.name = column;
    c.kind = kind;
    c.length = length;
    c.defaultInt = defaultValue;
    c.label = label.isEmpty() ? column : label;
    c.section = m_pendingSection;
    // Clearing here makes a section open at exactly one column; without it, every later column
    // would start a new tab with the same name.
    m_pendingSection.clear();
    m_columns.append(c);
    return *this;
}

MasterTable& MasterTable::section(const QString& name) {
    m_pendingSection = name;
    return *this;
}

MasterTable& MasterTable::userCode(const QString& column) {
    m_userCode = column;
    return *this;
}

MasterTable& MasterTable::listed(const QStringList& columns) {
    // Rewrites the listed mark of every column added so far: names in the list (case ignored) are
    // set and all others cleared. A later call therefore replaces an earlier one, and columns
    // added after the call stay unlisted.
    for (MasterColumn& c : m_columns)
        c.listed = columns.contains(c.name, Qt::CaseInsensitive);
    return *this;
}

MasterTable& MasterTable::code(const QString& column, int length, const QString& label) {
    return add(column, MasterColKind::Code, length, 0, label);
}

MasterTable& MasterTable::text(const QString& column, int length, const QString& label) {
    return add(column, MasterColKind::Text, length, 0, label);
}

MasterTable& MasterTable::memo(const QString& column, const QString& label) {
    return add(column, MasterColKind::Memo, 0, 0, label);
}

MasterTable& MasterTable::small(const QString& column, const QString& label, int defaultValue) {
    return add(column, MasterColKind::Small, 0, defaultValue, label);
}

MasterTable& MasterTable::integer(const QString& column, const QString& label, int defaultValue) {
    return add(column, MasterColKind::Integer, 0, defaultValue, label);
}

MasterTable& MasterTable::flag(const QString& column, const QString& label, int defaultValue) {
    // A flag is stored as a Small column; only the flag mark set next sets it apart from a plain
    // small number.
    add(column, MasterColKind::Small, 0, defaultValue, label);
    m_columns.last().flag = true;
    return *this;
}

MasterTable& MasterTable::choice(const QString& column, const QString& label,
                                 const MasterChoices& choices, int defaultValue) {
    // A Small column whose choices list holds the admitted values, unlike named, whose names only
    // caption values.
    add(column, MasterColKind::Small, 0, defaultValue, label);
    m_columns.last().choices = choices;
    return *this;
}

MasterTable& MasterTable::offers(const MasterTextChoices& choices) {
    m_columns.last().textChoices = choices;
    return *this;
}

MasterTable& MasterTable::named(const MasterChoices& names) {
    m_columns.last().names = names;
    return *this;
}

MasterPick languagePick() {
    // Picks from Lingue by IdLingua and shows DsLingua; anyCode stays false, so the pick does not
    // admit a value missing from Lingue.
    return {QStringLiteral("Lingue"), QStringLiteral("IdLingua"), QStringLiteral("DsLingua")};
}

MasterTable& MasterTable::picks(const MasterPick& pick) {
    m_columns.last().pick = pick;
    return *this;
}

MasterTable& MasterTable::proposes(const QVariant& value) {
    m_columns.last().proposed = value;
    return *this;
}

// decimals concerns only the windows' places; the stored column is a Decimal kind with default 0
// like any other.
MasterTable& MasterTable::decimal(const QString& column, const QString& label, int decimals) {
    add(column, MasterColKind::Decimal, 0, 0, label);
    m_columns.last().decimals = decimals;
    return *this;
}

MasterTable& MasterTable::date(const QString& column, const QString& label) {
    return add(column, MasterColKind::Date, 0, 0, label);
}

// The column becomes both the counter and the whole key, replacing any key set before, and its
// label is the column name itself. createStatements then writes no PRIMARY KEY clause for the
// table.
MasterTable& MasterTable::identity(const QString& column) {
    m_identity = column;
    m_key = {column};
    return add(column, MasterColKind::Identity, 0, 0, column);
}

// Adds Sconto1..Sconto5 as two-place decimals captioned "Sconto 1".."Sconto 5"; a pending section
// attaches to Sconto1 only.
MasterTable& MasterTable::discounts() {
    for (int i = 1; i <= 5; ++i)
        decimal(QStringLiteral("Sconto%1").arg(i), QStringLiteral("Sconto %1").arg(i));
    return *this;
}

MasterTable& MasterTable::key(const QStringList& columns) {
    m_key = columns;
    return *this;
}

MasterTable& MasterTable::index(const QStringList& columns, bool unique) {
    m_indexes.append({columns, unique});
    return *this;
}

MasterTable& MasterTable::lookup(const MasterLookup& lookup) {
    m_lookups.append(lookup);
    return *this;
}

MasterTable& MasterTable::usedBy(const QString& table, const QStringList& columns,
                                 const QString& message) {
    m_deleteChecks.append(MasterUse{table, columns, message});
    return *this;
}

MasterTable& MasterTable::validator(std::function<void(const MasterRecord&, MasterStore&)> check) {
    m_check = std::move(check);
    return *this;
}

// Linear search, case ignored; when two names differ only in case, the one added first is
// returned.
const MasterColumn* MasterTable::column(const QString& name) const {
    for (const MasterColumn& c : m_columns) {
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

// Texts start empty, Small and Integer columns at their declared default, an identity at 0 (the
// database assigns the counter), decimals at a default Decimal, and dates at a null QDate, which
// matches the nullable date columns.
QVariant MasterTable::defaultValue(const MasterColumn& column) const {
    switch (column.kind) {
    case MasterColKind::Code:
    case MasterColKind::Text:
    case MasterColKind::Memo:
        return QString::fromLatin1("");
    case MasterColKind::Small:
    case MasterColKind::Integer:
        return column.defaultInt;
    case MasterColKind::Identity:
        return 0;
    case MasterColKind::Decimal:
        return QVariant::fromValue(Decimal());
    case MasterColKind::Date:
        return QDate();
    }
    return {};
}

namespace {

/// A column's declaration. `added`: for ALTER TABLE ADD COLUMN, where SQLite wants a default
/// for every NOT NULL column, so a code added later starts empty.
QString declaration(const Dialect& d, const MasterColumn& c, bool inKey, bool added) {
    switch (c.kind) {
    case MasterColKind::Identity:
        return d.identityColumn(c.name);
    case MasterColKind::Code:
        // A code gets no default at creation, so an insert must supply it; only when added to an
        // existing table does it take DEFAULT '' to fill the rows already there.
        return QStringLiteral("%1 %2 NOT NULL%3")
            .arg(c.name, d.typeName(ColumnType::Text, c.length),
                 added ? QStringLiteral(" DEFAULT ''") : QString());
    case MasterColKind::Text:
        return QStringLiteral("%1 %2 NOT NULL DEFAULT ''")
            .arg(c.name, d.typeName(ColumnType::Text, c.length));
    case MasterColKind::Memo:
        return QStringLiteral("%1 %2 NOT NULL DEFAULT ''")
            .arg(c.name, d.typeName(ColumnType::Memo));
    case MasterColKind::Small:
    case MasterColKind::Integer:
        // The second arg fills %3 on its own, so the integer default is written as a number: a
        // Small column with defaultInt 1 ends in "NOT NULL DEFAULT 1".
        return QStringLiteral("%1 %2 NOT NULL DEFAULT %3")
            .arg(c.name, d.typeName(c.kind == MasterColKind::Small ? ColumnType::Small
                                                                   : ColumnType::Integer))
            .arg(c.defaultInt);
    case MasterColKind::Decimal:
        return QStringLiteral("%1 %2 NOT NULL DEFAULT 0")
            .arg(c.name, d.typeName(ColumnType::Decimal));
    case MasterColKind::Date:
        // A date in the key is always given; elsewhere NULL means "no date".
        return QStringLiteral("%1 %2%3").arg(c.name, d.typeName(ColumnType::Date),
                                             inKey ? QStringLiteral(" NOT NULL") : QString());
    }
    return {};
}

} // namespace

QStringList MasterTable::createStatements(const Dialect& d) const {
    QStringList cols;
    // Columns with since above 0 are left out here and come later from addedColumnStatements.
    for (const MasterColumn& c : m_columns) {
        if (c.since == 0)
            cols << declaration(d, c, m_key.contains(c.name), false);
    }
    if (!hasIdentity() && !m_key.isEmpty())
        cols << QStringLiteral("PRIMARY KEY (%1)").arg(m_key.join(QStringLiteral(", ")));
    QStringList out{
        QStringLiteral("CREATE TABLE %1 (%2)").arg(m_name, cols.join(QStringLiteral(", ")))};
    int n = 0;
    // Indexes are named after the table and their order of declaration: the second index, declared
    // unique on A and B of Clienti, gives "CREATE UNIQUE INDEX Clienti_2 ON Clienti (A, B)".
    // Reordering index() calls therefore renames them.
    for (const auto& [columns, unique] : m_indexes) {
        // The two-string arg fills %1 and %2; the next two args then fill %3 and %4 in turn.
        out << QStringLiteral("CREATE %1INDEX %2_%3 ON %2 (%4)")
                   .arg(unique ? QStringLiteral("UNIQUE ") : QString(), m_name)
                   .arg(++n)
                   .arg(columns.join(QStringLiteral(", ")));
    }
    return out;
}

QStringList MasterTable::addedColumnStatements(const Dialect& d, int step) const {
    QStringList out;
    for (const MasterColumn& c : m_columns) {
        // Step 0 yields nothing, since those columns are already in the CREATE TABLE.
        if (c.since == step && step > 0) {
            out << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                       .arg(m_name, declaration(d, c, false, true));
        }
    }
    return out;
}

MasterTable& MasterTable::since(int step) {
    // Marks the column appended last, so it must follow that column's builder.
    m_columns.last().since = step;
    return *this;
}

} // namespace arv
