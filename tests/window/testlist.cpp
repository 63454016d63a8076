/*
 * Defines a list controller in table mode whose fixed fields cover every field type: text,
 * integer, decimal, a hidden decimal, date, flag, lookup and a three-decimal percentage. Its three
 * rows hold awkward values: separators, quotes, newlines and tabs, accented text, a negative and a
 * zero amount, and a null quantity, date and VAT code. rowValue throws a DbError for the row set
 * in failAt, so a failed read can be provoked. selectRow accepts only rows already loaded.
 */
#include "testlist.h"

#include "platform/decimal.h"
#include "platform/error.h"

#include <QDate>

namespace arv::test {

namespace {

// Builds a Decimal from Latin-1 text such as "1234.5" and wraps it in a QVariant, as the Decimal
// fields expect.
QVariant dec(const char* text) {
    return QVariant::fromValue(Decimal::fromString(QString::fromLatin1(text)));
}

} // namespace

TestListController::TestListController() {
    setIdentity(QStringLiteral("TestElenco"), QStringLiteral("Articoli: prezzi/sconti"),
                OpenMode::Table);
    m_fields = FieldSet{
        FieldDef{.name = QStringLiteral("CdArticolo"), .caption = QStringLiteral("Codice")},
        FieldDef{.name = QStringLiteral("DsArticolo"), .caption = QStringLiteral("Descrizione")},
        FieldDef{.name = QStringLiteral("Qta"),
                 .caption = QStringLiteral("Quantità"),
                 .type = FieldType::Integer},
        FieldDef{.name = QStringLiteral("Prezzo"),
                 .caption = QStringLiteral("Prezzo"),
                 .type = FieldType::Decimal},
        FieldDef{.name = QStringLiteral("Costo"),
                 .caption = QStringLiteral("Costo riservato"),
                 .type = FieldType::Decimal,
                 .hidden = true},
        FieldDef{.name = QStringLiteral("DtListino"),
                 .caption = QStringLiteral("Data listino"),
                 .type = FieldType::Date},
        FieldDef{.name = QStringLiteral("FlAttivo"),
                 .caption = QStringLiteral("Attivo"),
                 .type = FieldType::Flag},
        FieldDef{.name = QStringLiteral("IdIva"),
                 .caption = QStringLiteral("IVA"),
                 .type = FieldType::Lookup,
                 .lookup =
                     LookupDef{.choices = {{QStringLiteral("22"), QStringLiteral("Ordinaria")}}}},
        FieldDef{.name = QStringLiteral("Sconto"),
                 .caption = QStringLiteral("Sconto %"),
                 .type = FieldType::Decimal,
                 .decimals = 3},
    };
    // Every row gets the same Costo of 999.99, which sits in the hidden field.
    const auto row = [](const QString& code, const QString& ds, const QVariant& qta,
                        const QVariant& prezzo, const QDate& date, int flag, const QString& iva,
                        const QVariant& sconto) {
        return QVariantMap{{QStringLiteral("CdArticolo"), code},
                           {QStringLiteral("DsArticolo"), ds},
                           {QStringLiteral("Qta"), qta},
                           {QStringLiteral("Prezzo"), prezzo},
                           {QStringLiteral("Costo"), dec("999.99")},
                           {QStringLiteral("DtListino"), date},
                           {QStringLiteral("FlAttivo"), flag},
                           {QStringLiteral("IdIva"), iva},
                           {QStringLiteral("Sconto"), sconto}};
    };
    // The second row has a null Qta and an invalid QDate(). The third row has an empty IdIva.
    rows = {
        row(QStringLiteral("A;1"), QStringLiteral("Vite \"grande\""), 12, dec("1234.5"),
            QDate(2026, 3, 1), 1, QStringLiteral("22"), dec("0.125")),
        row(QStringLiteral("B\n2"), QStringLiteral("Perno; acciaio\tinox"), QVariant(),
            dec("-0.75"), QDate(), 0, QStringLiteral("22"), dec("-10")),
        row(QStringLiteral("C3"), QStringLiteral("Però è già più"), 0, dec("0"),
            QDate(1999, 12, 31), 0, QString(), dec("0")),
    };
}

QVariant TestListController::rowValue(int row, const QString& field) const {
    // Reading the row named by failAt throws a DbError instead of returning a value.
    if (row == failAt)
        throw DbError(QStringLiteral("Lettura dell'elenco non riuscita"), QString());
    // The map is read with the name from the field set.
    return rows.at(row).value(m_fields.require(field).name);
}

bool TestListController::selectRow(int row) {
    // The bound is m_loaded rather than the number of rows. Out of range, the method returns false
    // without changing m_current or emitting stateChanged.
    if (row < 0 || row >= m_loaded)
        return false;
    m_current = row;
    Q_EMIT stateChanged();
    return true;
}

} // namespace arv::test
