/*
 * Turns a MasterTable definition into the platform's window descriptions. fieldOf maps each column
 * to a field and picks its editor by a fixed precedence: the column kind first, then text choices,
 * then the table's single-column lookups, then the column's own pick. A proposed value overrides
 * any default. masterDescription assembles these fields with search columns and order, and
 * masterDocument pairs two such descriptions as head and rows.
 */
#include "masterdescriptions.h"

#include "host/masters/mastertables.h"
#include "platform/error.h"

namespace arv {

namespace {

/// The column that describes a row of a table, shown beside its code in a lookup.
QString describingColumn(const MasterTable& t) {
    // A text column named Ds... or RagioneSociale comes first, then any text column, then the
    // first key column. A table without key columns gives an empty name.
    for (const MasterColumn& c : t.columns()) {
        if (c.kind == MasterColKind::Text &&
            (c.name.startsWith(QLatin1String("Ds")) || c.name == QLatin1String("RagioneSociale")))
            return c.name;
    }
    for (const MasterColumn& c : t.columns()) {
        if (c.kind == MasterColKind::Text)
            return c.name;
    }
    return t.keyColumns().value(0);
}

FieldDef fieldOf(const MasterTable& t, const MasterColumn& c) {
    FieldDef f;
    f.name = c.name;
    f.caption = c.label;
    f.key = t.keyColumns().contains(c.name);
    switch (c.kind) {
    case MasterColKind::Code:
        f.type = FieldType::Text;
        f.length = c.length;
        f.required = true;
        break;
    case MasterColKind::Text:
        f.type = FieldType::Text;
        f.length = c.length;
        break;
    case MasterColKind::Memo:
        f.type = FieldType::Text;
        f.width = 60;
        break;
    case MasterColKind::Small:
    case MasterColKind::Integer:
        f.type = c.flag ? FieldType::Flag : FieldType::Integer;
        f.defaultValue = c.defaultInt;
        // Choices win over names when both are set. Either one turns the number into a list stored
        // by integer code.
        if (!c.choices.isEmpty() || !c.names.isEmpty()) {
            f.type = FieldType::Lookup;
            f.lookup.integerCode = true;
            for (const auto& [code, caption] : c.choices.isEmpty() ? c.names : c.choices)
                f.lookup.choices.append({code, caption});
        }
        break;
    case MasterColKind::Decimal:
        f.type = FieldType::Decimal;
        f.decimals = c.decimals;
        break;
    case MasterColKind::Date:
        f.type = FieldType::Date;
        // Only a key date is required.
        f.required = f.key;
        break;
    case MasterColKind::Identity:
        f.type = FieldType::Integer;
        f.keyGen = KeyGen::Identity;
        f.hidden = true;
        break;
    }
    if (!c.textChoices.isEmpty()) {
        // Codes offered by name: a list of the names, the code stored.
        f.type = FieldType::Lookup;
        f.defaultValue = QString::fromLatin1("");
        for (const auto& [code, caption] : c.textChoices)
            f.lookup.choices.append({code, caption});
    }
    for (const MasterLookup& l : t.lookups()) {
        // Multi-column lookups are ignored. Once the field is a lookup the remaining lookups are
        // skipped, so the first matching one wins. An unknown target table is skipped too.
        if (l.columns.size() != 1 || l.columns.first() != c.name || f.type == FieldType::Lookup)
            continue;
        const MasterTable* target = findMasterTable(l.table);
        if (!target)
            continue;
        const MasterColumn* code = target->column(l.targetColumns.first());
        f.type = FieldType::Lookup;
        f.lookup.table = target->name();
        f.lookup.codeColumn = code->name;
        f.lookup.textColumn = describingColumn(*target);
        f.lookup.extraColumns = lookupExtraColumns(target->name());
        // The stored code is numeric unless the target's code column is a Code or Text column. The
        // default follows it: null for numbers, an empty string for texts.
        f.lookup.integerCode =
            code->kind != MasterColKind::Code && code->kind != MasterColKind::Text;
        f.defaultValue = f.lookup.integerCode ? QVariant() : QVariant(QString::fromLatin1(""));
        // The lookup's fixed target values become filters on the rows offered.
        for (const auto& [column, value] : l.targetValues)
            f.lookup.where.insert(column, value);
    }
    if (!c.pick.table.isEmpty() && f.type != FieldType::Lookup) {
        f.type = FieldType::Lookup;
        f.lookup.table = c.pick.table;
        f.lookup.codeColumn = c.pick.codeColumn;
        f.lookup.textColumn = c.pick.textColumn;
        f.lookup.integerCode = c.kind == MasterColKind::Small || c.kind == MasterColKind::Integer;
        f.lookup.anyCode = c.pick.anyCode;
        f.defaultValue = f.lookup.integerCode ? QVariant(0) : QVariant(QString::fromLatin1(""));
    }
    // A proposed value replaces whatever default the steps above set.
    if (c.proposed.isValid())
        f.defaultValue = c.proposed;
    f.section = c.section;
    f.inList = c.listed;
    return f;
}

} // namespace

TableDescription masterDescription(const QString& table, const QString& caption) {
    const MasterTable* t = findMasterTable(table);
    if (!t)
        throw Error(QStringLiteral("Tabella anagrafica sconosciuta: %1").arg(table));
    TableDescription d;
    d.table = t->name();
    d.caption = caption.isEmpty() ? t->description() : caption;
    bool listed = false;
    // Whether any column is marked for the list decides how the search columns are chosen below.
    for (const MasterColumn& c : t->columns())
        listed = listed || c.listed;
    for (const MasterColumn& c : t->columns()) {
        d.fields.append(fieldOf(*t, c));
        // The list filters on what it shows: the codes and the descriptions.
        const bool textual = c.kind == MasterColKind::Code || c.kind == MasterColKind::Text;
        // With no listed column, the search falls back to the textual key columns and the
        // describing column. Otherwise it uses exactly the listed textual columns.
        if (textual && (c.listed || (!listed && (t->keyColumns().contains(c.name) ||
                                                   c.name == describingColumn(*t)))))
            d.searchColumns << c.name;
    }
    d.orderBy = t->keyColumns().join(QStringLiteral(", "));
    d.userCode = t->userCodeColumn();
    return d;
}

DocumentDescription masterDocument(const QString& head, const QString& rows,
                                   const QStringList& links, const QString& caption,
                                   const QStringList& headColumns) {
    DocumentDescription d;
    d.head = masterDescription(head, caption);
    if (!headColumns.isEmpty()) {
        QList<FieldDef> kept;
        // Kept fields follow the table's column order, not that of headColumns. Every kept non-key
        // field becomes read-only.
        for (FieldDef f : d.head.fields) {
            if (!headColumns.contains(f.name, Qt::CaseInsensitive))
                continue;
            f.readOnly = !f.key;
            kept.append(f);
        }
        d.head.fields = kept;
    }
    d.rows = masterDescription(rows);
    for (FieldDef& f : d.rows.fields) {
        // Example: with rows keyed by a link column and a number, and the link named in links, the
        // link is hidden. The number is the last key column and an integer with no generator, so
        // it gets KeyGen::Next.
        const bool link = links.contains(f.name, Qt::CaseInsensitive);
        f.hidden = f.hidden || link;
        // The rows' own number is given on save, one above the document's highest.
        if (f.key && !link && f.keyGen == KeyGen::None && (f.type == FieldType::Integer) &&
            f.name == d.rows.keyColumns().constLast())
            f.keyGen = KeyGen::Next;
    }
    d.linkColumns = links;
    return d;
}

} // namespace arv
