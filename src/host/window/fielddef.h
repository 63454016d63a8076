#pragma once

#include "platform/decimal.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <initializer_list>
#include <optional>

namespace arv {

/// Kinds of window fields. Values held: Text QString, Integer int (null when blank), Decimal
/// arv::Decimal, Date QDate (invalid when blank), Flag int 0/1, Lookup the code (QString, or
/// int when the lookup's codes are whole numbers).
enum class FieldType { Text, Integer, Decimal, Date, Flag, Lookup };

/// How a key column gets its value on insert: typed by the user, the next free number
/// (highest + 1, retried when another user took it), or assigned by the database.
enum class KeyGen { None, Next, Identity };

/// One choice of a lookup field: the stored code and the text shown beside it.
struct LookupChoice {
    QVariant code;
    QString text;
    QStringList extra{}; ///< the values of the look-up's extra columns, in their order
};

/// A column a look-up's lists show after the code and the description (a customer's town and
/// VAT number, so that two firms of the same name are told apart).
struct LookupColumn {
    QString column; ///< a column of the look-up's table, from the description, never from input
    QString caption;
};

/// Where a lookup field takes its codes: a table (read by the repository layer) or a fixed list.
struct LookupDef {
    QString table{};
    QString codeColumn{};
    QString textColumn{};
    QList<LookupChoice> choices{}; ///< fixed choices when there is no table
    bool integerCode = false;      ///< the codes are whole numbers
    QVariantMap where{};           ///< fixed values of other columns of the table ("SC" accounts)
    QString missing{};             ///< refusal of a code not in the table (empty: the generic one)
    QList<LookupColumn> extraColumns{}; ///< shown in the type-ahead and search lists
    /// Searched and described, but not checked as it is typed: the bounds of a range ("Da
    /// cliente"), which need not be codes that exist, or a code the record's own rules check
    /// at save with a message of their own.
    bool anyCode = false;
    bool isSet() const { return !table.isEmpty() || !choices.isEmpty(); }
};

/// A field of a window: a column of its table (or a parameter), named as the column is named, so
/// that views, scripts and field hiding find it by that name. Built with designated
/// initializers: `FieldDef{.name = "DsUtente", .caption = "Nome", .length = 80}`.
struct FieldDef {
    QString name{};
    QString caption{};
    FieldType type = FieldType::Text;
    int length = 0;   ///< texts: most characters allowed (0: no limit)
    int decimals = 2; ///< Decimal: fractional digits kept and shown
    bool key = false;
    KeyGen keyGen = KeyGen::None;
    bool required = false;
    bool readOnly = false;
    bool hidden = false;
    bool calculated = false; ///< shown, never written (the "_" display fields)
    int width = 0;           ///< editor and column width in characters (0: from the type)
    QVariant defaultValue{}; ///< value of a new record (the empty value when invalid)
    LookupDef lookup{};
    /// The section (a tab of the form) the field opens; the fields after it follow it until
    /// another field names a section. Empty on the first field: the form's first section.
    QString section{};
    bool inList = false;   ///< a column of the window's list of records
    bool timeOfDay = false; ///< Decimal hours.minutes: "8:30", "8.30" and "8,30" all read 8,30
    /// A column only the list of records shows, read by this expression (program text, never
    /// input) correlated with the window's table by its name: a contract's value is the sum of
    /// its rows. Such a field is calculated: never written, not on the form.
    QString expression{};
    /// Decimal fields: the lowest and the highest value taken, refused as it is typed (unset:
    /// no bound).
    std::optional<Decimal> minimum{};
    std::optional<Decimal> maximum{};

    /// The value of a blank field of this type.
    QVariant emptyValue() const;
    /// The value a new record starts with.
    QVariant initialValue() const;
    bool isEmpty(const QVariant& value) const;
    /// Width hint in characters.
    int displayWidth() const;
};

/// Field makers, so that every window describes its fields alike. Captions are UTF-8.
FieldDef textField(const char* name, const char* caption, int length, bool required = false);
FieldDef memoField(const char* name, const char* caption);
FieldDef flagField(const char* name, const char* caption);
FieldDef integerField(const char* name, const char* caption);
FieldDef decimalField(const char* name, const char* caption, int decimals = 2);
/// A time of day as hours.minutes (9,30 is half past nine).
FieldDef timeField(const char* name, const char* caption);
FieldDef dateField(const char* name, const char* caption, bool required = false);
/// The record counter the database assigns: the key, never shown.
FieldDef counterField(const char* name);
/// A column that holds the key of the document the row belongs to, never shown.
FieldDef linkField(const char* name);
/// A code of another table, with its description shown beside it.
FieldDef lookupField(const char* name, const char* caption, const char* table,
                     const char* codeColumn, const char* textColumn, bool integerCode = false);
/// A bound of a range of codes of `table`: searched like a look-up with the description beside
/// it, but any code is taken, as a range may start before the first code or end after the last.
FieldDef rangeField(const char* name, const char* caption, int length, const char* table,
                    const char* codeColumn, const char* textColumn);
/// The columns the lists of a look-up of `table` show beside code and description: town and
/// VAT number for customers and suppliers ("Clienti"), none for other tables.
QList<LookupColumn> lookupExtraColumns(const QString& table);
/// A bound of a range of customers ("CL" accounts).
FieldDef customerRangeField(const char* name, const char* caption, int length = 15);
/// A whole number that admits the listed values, shown by their names.
FieldDef choiceField(const char* name, const char* caption, const QList<LookupChoice>& choices);
/// Bounds the discount percentages among `fields` (`Sconto1`…`Sconto5`, `ScontoPagamento`) to
/// -100…100: a discount beyond that would turn a price negative or more than double it.
void boundDiscounts(QList<FieldDef>& fields);

/// The fields of a record, found by name without case (PostgreSQL folds names to lower case and
/// script writers type them as they like).
class FieldSet {
public:
    FieldSet() = default;
    explicit FieldSet(QList<FieldDef> fields) : m_fields(std::move(fields)) {}
    FieldSet(std::initializer_list<FieldDef> fields) : m_fields(fields) {}

    int size() const { return static_cast<int>(m_fields.size()); }
    const FieldDef& at(int i) const { return m_fields.at(i); }
    FieldDef& operator[](int i) { return m_fields[i]; }
    const QList<FieldDef>& list() const { return m_fields; }
    QList<FieldDef>::const_iterator begin() const { return m_fields.begin(); }
    QList<FieldDef>::const_iterator end() const { return m_fields.end(); }
    void append(const FieldDef& field) { m_fields.append(field); }

    /// Index of the field, -1 when there is none.
    int indexOf(const QString& name) const;
    bool contains(const QString& name) const { return indexOf(name) >= 0; }
    const FieldDef* find(const QString& name) const;
    FieldDef* find(const QString& name);
    /// The field; throws UserError "Campo inesistente: NAME" when there is none.
    const FieldDef& require(const QString& name) const;
    QStringList names() const;
    QStringList keyNames() const;

private:
    QList<FieldDef> m_fields;
};

/// A button of a window, named as the button is named ("Salva", "Esegui").
struct ActionDef {
    QString name{};
    QString caption{};
    QString group{};    ///< where the view puts it: "navigator", "rows", "run", "dialog", "print"
    QString shortcut{}; ///< key sequence text ("Ctrl+S", "F2")
    QString icon{};     ///< a hint the view maps to an icon ("new", "save", "run", ...)
    QString tooltip{};  ///< what the button's tip says (empty: its caption and shortcut)
};

/// Reads a typed text into a field's value: Italian numbers ("1.234,56"), dates as clerks type
/// them (ggmmaa, ggmmaaaa, g/m/aa, g/m of this year, with "/", "." or "-"; aaaa-mm-gg), times
/// of day "8:30", flags sì/no/1/0. Throws UserError naming the field's caption and the text
/// ("Data inesistente ..." for a day that does not exist).
QVariant parseFieldText(const FieldDef& field, const QString& text);
/// The text a field shows and edits for a value (Italian form; a time of day as "08:30").
QString formatFieldText(const FieldDef& field, const QVariant& value);
/// Checks a value against the field's own rules (required, length); throws UserError.
void checkFieldValue(const FieldDef& field, const QVariant& value);
/// True when two values of the field are the same (Decimal and dates by value).
bool sameFieldValue(const FieldDef& field, const QVariant& a, const QVariant& b);

} // namespace arv
