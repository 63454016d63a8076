/*
 * Tests an in-memory editable copy of a list of rows and the text conversion of field values.
 * `loaded()` builds a two-row copy from `rowFields()`. Each test then calls `setValue`, `append`,
 * `remove`, `accept` or `revert` and checks the state each row carries (Loaded, Changed, New,
 * Deleted) and the values read back. The `FieldText` tests feed typed text through
 * `parseFieldText`, check refusals as `UserError` naming the field's caption, and check that
 * `formatFieldText` output parses back to the same value.
 */
#include "host/window/editingcopy.h"
#include "platform/decimal.h"
#include "platform/error.h"
#include "printers.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace arv;

namespace {

// An integer key, a captioned text, a three-place decimal and a calculated decimal; the calculated
// one lets a test show that writing it leaves the row's state alone.
FieldSet rowFields() {
    return FieldSet{
        FieldDef{.name = QStringLiteral("KRigo"), .type = FieldType::Integer, .key = true},
        FieldDef{.name = QStringLiteral("DsRigo"), .caption = QStringLiteral("Descrizione")},
        FieldDef{.name = QStringLiteral("Qta"), .type = FieldType::Decimal, .decimals = 3},
        FieldDef{
            .name = QStringLiteral("_Importo"), .type = FieldType::Decimal, .calculated = true},
    };
}

// Two rows with keys 1 and 2, both Loaded; every EditingCopy test starts from here.
EditingCopy loaded() {
    EditingCopy copy(rowFields());
    copy.load({{{QStringLiteral("KRigo"), 1},
                {QStringLiteral("DsRigo"), QStringLiteral("uno")},
                {QStringLiteral("Qta"), QVariant::fromValue(Decimal(2))}},
               {{QStringLiteral("KRigo"), 2},
                {QStringLiteral("DsRigo"), QStringLiteral("due")},
                {QStringLiteral("Qta"), QVariant::fromValue(Decimal(3))}}});
    return copy;
}

// Reads states through `allRows` because a removed Loaded row stays there as Deleted, while
// `count`, `stato(i)` and `value(i, …)` skip it.
QList<Stato> states(const EditingCopy& copy) {
    QList<Stato> out;
    for (const auto& r : copy.allRows())
        out << r.stato;
    return out;
}

TEST(EditingCopy, ChangingALoadedRowMakesItChangedAndPuttingItBackLoaded) {
    EditingCopy copy = loaded();
    // The field is named in lower case, yet the value is read back under "DsRigo", so field names
    // match without regard to case.
    copy.setValue(0, QStringLiteral("dsrigo"), QStringLiteral("primo"));
    EXPECT_EQ(copy.stato(0), Stato::Changed);
    EXPECT_EQ(copy.value(0, QStringLiteral("DsRigo")).toString(), QStringLiteral("primo"));
    // The original keeps the loaded value, which is what lets writing it back return the row to
    // Loaded.
    EXPECT_EQ(copy.allRows().at(0).original.value(QStringLiteral("DsRigo")).toString(),
              QStringLiteral("uno"));
    // The same amount written in another form is no change.
    copy.setValue(1, QStringLiteral("Qta"), QVariant::fromValue(*Decimal::parseItalian(u"3,000")));
    // Decimal 3 and "3,000" compare equal, so the state follows the value, not its written form.
    EXPECT_EQ(copy.stato(1), Stato::Loaded);
    // Calculated display fields are never written, so they change nothing.
    copy.setValue(1, QStringLiteral("_Importo"), QVariant::fromValue(Decimal(99)));
    EXPECT_EQ(copy.stato(1), Stato::Loaded);
    // Row 0 gets its loaded text back and row 1 was never really changed, so nothing is left
    // modified.
    copy.setValue(0, QStringLiteral("DsRigo"), QStringLiteral("uno"));
    EXPECT_EQ(copy.stato(0), Stato::Loaded);
    EXPECT_FALSE(copy.isModified());
    // A field the copy does not have is refused as a UserError.
    EXPECT_THROW(copy.setValue(0, QStringLiteral("Nessuno"), 1), UserError);
}

TEST(EditingCopy, ANewRowRemovedVanishesALoadedOneStaysAsDeleted) {
    EditingCopy copy = loaded();
    // The new row is placed after the two loaded ones at index 2, and the key it was not given
    // stays null.
    const int added = copy.append({{QStringLiteral("DsRigo"), QStringLiteral("tre")}});
    EXPECT_EQ(added, 2);
    EXPECT_EQ(copy.stato(added), Stato::New);
    EXPECT_TRUE(copy.value(added, QStringLiteral("KRigo")).isNull());
    // Editing a row that is still New keeps it New rather than Changed.
    copy.setValue(added, QStringLiteral("Qta"), QVariant::fromValue(Decimal(1)));
    EXPECT_EQ(copy.stato(added), Stato::New);
    // A New row leaves no trace when removed, so both the visible count and `allRows` go back to
    // 2.
    copy.remove(added);
    EXPECT_EQ(copy.count(), 2);
    EXPECT_EQ(copy.allRows().size(), 2);

    // Removing a Loaded row hides it from indexing: index 0 now reads the second row, and
    // `allRows` still holds the first one as Deleted.
    copy.remove(0);
    EXPECT_EQ(copy.count(), 1);
    EXPECT_EQ(copy.value(0, QStringLiteral("DsRigo")).toString(), QStringLiteral("due"));
    EXPECT_EQ(states(copy), (QList<Stato>{Stato::Deleted, Stato::Loaded}));
    EXPECT_TRUE(copy.isModified());
}

TEST(EditingCopy, AcceptKeepsTheWrittenStateRevertTheLoadedOne) {
    EditingCopy copy = loaded();
    copy.setValue(1, QStringLiteral("DsRigo"), QStringLiteral("seconda"));
    copy.remove(0);
    copy.append({{QStringLiteral("DsRigo"), QStringLiteral("nuova")}});

    // A copy, so that revert and accept can each be checked from the same edited state.
    EditingCopy reverted = copy;
    // Revert drops the appended row, brings back the deleted one and restores "due" in row 1.
    reverted.revert();
    EXPECT_EQ(states(reverted), (QList<Stato>{Stato::Loaded, Stato::Loaded}));
    EXPECT_EQ(reverted.value(1, QStringLiteral("DsRigo")).toString(), QStringLiteral("due"));

    // Accept drops the deleted row and makes the changed and new rows Loaded with their written
    // values as the new originals.
    copy.accept();
    EXPECT_EQ(states(copy), (QList<Stato>{Stato::Loaded, Stato::Loaded}));
    EXPECT_EQ(copy.value(0, QStringLiteral("DsRigo")).toString(), QStringLiteral("seconda"));
    // "seconda" is now the original, so writing it again is no change.
    copy.setValue(0, QStringLiteral("DsRigo"), QStringLiteral("seconda"));
    EXPECT_EQ(copy.stato(0), Stato::Loaded);
}

// One typed text for a field type and the value it must give.
struct TextCase {
    FieldType type;
    const char* text;
    QVariant expected; ///< invalid: refused
};

// The decimal field has no places set, which is why "1,234" is refused while "1.234,50" and
// "-0,25" are read.
TEST(FieldText, TypedTextIsReadTheItalianWayOrRefusedWithTheFieldNamed) {
    const QList<TextCase> cases = {
        {FieldType::Decimal, "1.234,50", QVariant::fromValue(*Decimal::parse(u"1234.5"))},
        {FieldType::Decimal, "-0,25", QVariant::fromValue(*Decimal::parse(u"-0.25"))},
        {FieldType::Decimal, "", QVariant::fromValue(Decimal())},
        {FieldType::Decimal, "12.50", QVariant()},
        {FieldType::Decimal, "1,234", QVariant()}, // more places than the field keeps
        {FieldType::Integer, "42", 42},
        {FieldType::Integer, "4,2", QVariant()},
        {FieldType::Date, "05/03/2026", QDate(2026, 3, 5)},
        {FieldType::Date, "2026-03-05", QDate(2026, 3, 5)},
        {FieldType::Date, "31/02/2026", QVariant()},
        {FieldType::Flag, "sì", 1},
        {FieldType::Flag, "No", 0},
        {FieldType::Flag, "forse", QVariant()},
    };
    // Each case gets a fresh field captioned "Il campo", so a refusal can be checked for naming
    // the caption and echoing the typed text.
    for (const TextCase& c : cases) {
        const FieldDef f{
            .name = QStringLiteral("Campo"), .caption = QStringLiteral("Il campo"), .type = c.type};
        const QString text = QString::fromUtf8(c.text);
        if (!c.expected.isValid()) {
            try {
                parseFieldText(f, text);
                ADD_FAILURE() << "accepted: " << c.text;
            } catch (const UserError& e) {
                EXPECT_TRUE(e.text().contains(QStringLiteral("Il campo")))
                    << e.text().toStdString();
                EXPECT_TRUE(e.text().contains(text)) << e.text().toStdString();
            }
            continue;
        }
        const QVariant v = parseFieldText(f, text);
        EXPECT_TRUE(sameFieldValue(f, v, c.expected)) << c.text;
        // Formatting a parsed value and parsing it again must give the same value, so what the
        // window shows can be typed back.
        EXPECT_TRUE(sameFieldValue(f, parseFieldText(f, formatFieldText(f, v)), v)) << c.text;
    }
}

TEST(FieldText, DatesAreReadAsClerksTypeThem) {
    // The caption "Data documento" must appear in every refusal.
    const FieldDef f = dateField("Data", "Data documento");
    // Typed dates without a year take the current one, read at run time so the expectations hold
    // in any year.
    const int year = QDate::currentDate().year();
    const struct {
        const char* typed;
        QDate expected; ///< invalid: refused
        // The start the refusal text must have; when left empty it matches any text.
        const char* refusal = "";
    } cases[] = {
        {"130226", QDate(2026, 2, 13)},
        {"13022026", QDate(2026, 2, 13)},
        {"13/2/26", QDate(2026, 2, 13)},
        {"13.02.2026", QDate(2026, 2, 13)},
        {"13-2-2026", QDate(2026, 2, 13)},
        {"3/4", QDate(year, 4, 3)},
        {"3.4", QDate(year, 4, 3)},
        {"010180", QDate(1980, 1, 1)},
        {"2026-02-13", QDate(2026, 2, 13)},
        {"31/02/2026", QDate(), "Data inesistente"},
        {"310226", QDate(), "Data inesistente"},
        {"13/13", QDate(), "Data inesistente"},
        {"13/2/202", QDate(), "Valore non valido"},
        {"1302", QDate(), "Valore non valido"},
        {"ieri", QDate(), "Valore non valido"},
    };
    // Six and eight digits read as day, month and year ("130226" is 13/02/2026). A two-digit year
    // of 80 gives 1980 and 26 gives 2026. Four digits ("1302") are refused as not valid, while
    // impossible days or months are refused as nonexistent.
    for (const auto& c : cases) {
        const QString typed = QString::fromLatin1(c.typed);
        if (!c.expected.isValid()) {
            try {
                parseFieldText(f, typed);
                ADD_FAILURE() << "accepted: " << c.typed;
            } catch (const UserError& e) {
                EXPECT_TRUE(e.text().startsWith(QString::fromLatin1(c.refusal)))
                    << c.typed << ": " << e.text().toStdString();
                EXPECT_TRUE(e.text().contains(QStringLiteral("Data documento")));
            }
            continue;
        }
        EXPECT_EQ(parseFieldText(f, typed).toDate(), c.expected) << c.typed;
    }
}

// Time values are decimals whose fraction is minutes: 8.3 shows as 08:30, 0.05 as 00:05, 17 as
// 17:00.
TEST(FieldText, TimesOfDayShowAsHoursAndMinutes) {
    const FieldDef f = timeField("OraIni", "Dalle");
    for (const auto& [value, shown] : {std::pair{"8.3", "08:30"}, std::pair{"17", "17:00"},
                                       std::pair{"0.05", "00:05"}, std::pair{"23.59", "23:59"}}) {
        const QVariant v = QVariant::fromValue(*Decimal::parse(QString::fromLatin1(value)));
        EXPECT_EQ(formatFieldText(f, v), QString::fromLatin1(shown));
        // The shown "HH:MM" text must parse back to the decimal it came from.
        EXPECT_TRUE(sameFieldValue(f, parseFieldText(f, formatFieldText(f, v)), v)) << value;
    }
}

} // namespace
