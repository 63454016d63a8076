#include "host/window/listexport.h"
#include "platform/error.h"
#include "testlist.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace arv;
using arv::test::TestListController;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

/// One member of a zip archive, through the unzip tool.
QByteArray unzipped(const QString& zip, const QString& member) {
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, member});
    EXPECT_TRUE(p.waitForFinished(30000));
    return p.readAllStandardOutput();
}

struct Cell {
    QString type; ///< the "t" attribute: "s" shared string, "inlineStr", empty for a number
    int style = 0;
    QString value; ///< <v>
    QString text;  ///< the string shown, shared or inline
};

/// The cells of a sheet by reference ("B2"), shared strings resolved.
QHash<QString, Cell> readCells(const QByteArray& sheet, const QByteArray& sharedXml) {
    QStringList shared;
    QXmlStreamReader s(sharedXml);
    while (!s.atEnd()) {
        s.readNext();
        if (s.isStartElement() && s.name() == QLatin1String("si"))
            shared << QString();
        else if (s.isStartElement() && s.name() == QLatin1String("t") && !shared.isEmpty())
            shared.last() += s.readElementText();
    }
    QHash<QString, Cell> cells;
    QXmlStreamReader x(sheet);
    QString ref;
    Cell cell;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("c")) {
            ref = x.attributes().value(QLatin1String("r")).toString();
            cell = Cell{x.attributes().value(QLatin1String("t")).toString(),
                        x.attributes().value(QLatin1String("s")).toInt(),
                        {},
                        {}};
        } else if (x.isStartElement() && x.name() == QLatin1String("v")) {
            cell.value = x.readElementText();
        } else if (x.isStartElement() && x.name() == QLatin1String("t")) {
            cell.text += x.readElementText();
        } else if (x.isEndElement() && x.name() == QLatin1String("c")) {
            if (cell.type == QLatin1String("s"))
                cell.text = shared.value(cell.value.toInt());
            cells.insert(ref, cell);
        }
    }
    EXPECT_FALSE(x.hasError()) << x.errorString().toStdString();
    return cells;
}

/// The number format code of each cell style (index of cellXfs); built-in formats give "".
QStringList styleFormats(const QByteArray& styles) {
    QHash<int, QString> codes;
    QStringList formats;
    bool inCellXfs = false;
    QXmlStreamReader x(styles);
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("numFmt")) {
            codes.insert(x.attributes().value(QLatin1String("numFmtId")).toInt(),
                         x.attributes().value(QLatin1String("formatCode")).toString());
        } else if (x.name() == QLatin1String("cellXfs")) {
            inCellXfs = x.isStartElement();
        } else if (inCellXfs && x.isStartElement() && x.name() == QLatin1String("xf")) {
            formats << codes.value(x.attributes().value(QLatin1String("numFmtId")).toInt());
        }
    }
    return formats;
}

class ListExportTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QStringList files() const {
        return QDir(m_dir.path())
            .entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QTemporaryDir m_dir;
    TestListController m_list; // only its first row is loaded until the export asks for all
};

TEST_F(ListExportTest, CsvFollowsTheItalianConventions) {
    ASSERT_EQ(exportRows(m_list, path(QStringLiteral("elenco.CSV"))), 3);
    // Separators, quotes and line breaks quoted; decimal comma without grouping at the field's
    // digits; blank integers and dates empty; the hidden cost never written.
    const QByteArray expected =
        QByteArray("\xEF\xBB\xBF") +
        QStringLiteral("Codice;Descrizione;Quantità;Prezzo;Data listino;Attivo;IVA;Sconto %\r\n"
                       "\"A;1\";\"Vite \"\"grande\"\"\";12;1234,50;01/03/2026;Sì;22;0,125\r\n"
                       "\"B\n2\";\"Perno; acciaio\tinox\";;-0,75;;No;22;-10,000\r\n"
                       "C3;Però è già più;0;0,00;31/12/1999;No;;0,000\r\n")
            .toUtf8();
    EXPECT_EQ(readAll(path(QStringLiteral("elenco.CSV"))), expected);
}

TEST_F(ListExportTest, XlsxHoldsTypedCells) {
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        << "unzip is installed by scripts/setup.sh";
    const QString file = path(QStringLiteral("elenco.xlsx"));
    ASSERT_EQ(exportRows(m_list, file), 3);
    const QByteArray sheet = unzipped(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    ASSERT_FALSE(sheet.isEmpty());
    const QHash<QString, Cell> cells =
        readCells(sheet, unzipped(file, QStringLiteral("xl/sharedStrings.xml")));
    const QStringList formats = styleFormats(unzipped(file, QStringLiteral("xl/styles.xml")));
    const auto number = [&](const char* ref) {
        return cells.value(QLatin1String(ref)).value.toDouble();
    };
    const auto format = [&](const char* ref) {
        return formats.value(cells.value(QLatin1String(ref)).style);
    };
    const auto isNumber = [&](const char* ref) {
        return cells.contains(QLatin1String(ref)) && cells.value(QLatin1String(ref)).type.isEmpty();
    };

    // The sheet is named after the window, without the characters Excel refuses there.
    EXPECT_TRUE(unzipped(file, QStringLiteral("xl/workbook.xml"))
                    .contains("<sheet name=\"Articoli prezzi sconti\""));

    // Header and texts are strings, accents and quotes intact.
    EXPECT_EQ(cells.value(QStringLiteral("A1")).text, QStringLiteral("Codice"));
    EXPECT_EQ(cells.value(QStringLiteral("H1")).text, QStringLiteral("Sconto %"));
    EXPECT_FALSE(cells.contains(QStringLiteral("I1"))); // the hidden cost is not a column
    EXPECT_EQ(cells.value(QStringLiteral("B2")).text, QStringLiteral("Vite \"grande\""));
    EXPECT_EQ(cells.value(QStringLiteral("B4")).text, QStringLiteral("Però è già più"));
    EXPECT_EQ(cells.value(QStringLiteral("F2")).text, QStringLiteral("Sì"));
    EXPECT_EQ(cells.value(QStringLiteral("G2")).text, QStringLiteral("22"));
    EXPECT_FALSE(isNumber("B2"));

    // Numbers are numbers with the field's digits in their format.
    ASSERT_TRUE(isNumber("C2"));
    EXPECT_EQ(number("C2"), 12.0);
    EXPECT_EQ(format("C2"), QStringLiteral("0"));
    ASSERT_TRUE(isNumber("D2"));
    EXPECT_EQ(number("D2"), 1234.5);
    EXPECT_EQ(format("D2"), QStringLiteral("#,##0.00"));
    EXPECT_EQ(number("D3"), -0.75);
    EXPECT_EQ(number("H3"), -10.0);
    EXPECT_EQ(format("H3"), QStringLiteral("#,##0.000"));
    EXPECT_FALSE(cells.contains(QStringLiteral("C3"))); // a blank integer is an empty cell

    // Dates are the day's serial number with a date format; a blank date is an empty cell.
    ASSERT_TRUE(isNumber("E2"));
    EXPECT_EQ(number("E2"), static_cast<double>(QDate(1899, 12, 30).daysTo(QDate(2026, 3, 1))));
    EXPECT_EQ(format("E2"), QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(number("E4"), static_cast<double>(QDate(1899, 12, 30).daysTo(QDate(1999, 12, 31))));
    EXPECT_FALSE(cells.contains(QStringLiteral("E3")));
}

TEST_F(ListExportTest, WhatCannotBeExportedIsRefusedWithoutAFile) {
    for (const char* name : {"elenco.pdf", "elenco", "elenco.xlsx.bak", "elenco.xls"}) {
        try {
            exportRows(m_list, path(QString::fromLatin1(name)));
            ADD_FAILURE() << name << " was exported";
        } catch (const UserError& e) {
            EXPECT_TRUE(e.text().contains(QStringLiteral(".xlsx o .csv")))
                << e.text().toStdString();
        }
    }
    arv::test::TestNoListController dialog;
    EXPECT_THROW(exportRows(dialog, path(QStringLiteral("dialogo.csv"))), UserError);

    const struct {
        QString path;
        const char* says;
    } unwritable[] = {
        {path(QStringLiteral("manca/elenco.xlsx")), "la cartella non esiste"},
        {path(QStringLiteral("manca/elenco.csv")), "la cartella non esiste"},
        {path(QStringLiteral("cartella.xlsx")), "è una cartella"},
    };
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("cartella.xlsx")));
    for (const auto& c : unwritable) {
        try {
            exportRows(m_list, c.path);
            ADD_FAILURE() << c.path.toStdString() << " was written";
        } catch (const Error& e) {
            EXPECT_TRUE(e.text().startsWith(QStringLiteral("Impossibile scrivere il file")));
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.says))) << e.text().toStdString();
        }
    }
    EXPECT_EQ(files(), QStringList{QStringLiteral("cartella.xlsx")});
}

TEST_F(ListExportTest, AFailedExportKeepsTheOldFileAndLeavesNoPart) {
    m_list.failAt = 2; // the last row cannot be read
    for (const QString& name : {QStringLiteral("elenco.xlsx"), QStringLiteral("elenco.csv")}) {
        writeFile(path(name), "vecchio");
        EXPECT_THROW(exportRows(m_list, path(name)), DbError) << name.toStdString();
        EXPECT_EQ(readAll(path(name)), QByteArray("vecchio"));
        EXPECT_EQ(files(), QStringList{name});
        QFile::remove(path(name));
        EXPECT_THROW(exportRows(m_list, path(name)), DbError);
        EXPECT_TRUE(files().isEmpty()) << files().join(QLatin1Char(' ')).toStdString();
    }
    // Readable again, the export replaces the old file.
    m_list.failAt = -1;
    writeFile(path(QStringLiteral("elenco.xlsx")), "vecchio");
    EXPECT_EQ(exportRows(m_list, path(QStringLiteral("elenco.xlsx"))), 3);
    EXPECT_TRUE(readAll(path(QStringLiteral("elenco.xlsx"))).startsWith("PK"));
    EXPECT_EQ(files(), QStringList{QStringLiteral("elenco.xlsx")});
}

TEST_F(ListExportTest, CopiedRowsAreTabSeparatedAsShown) {
    m_list.fetchAllRows();
    ASSERT_TRUE(m_list.setFieldHidden(QStringLiteral("Sconto"), true));
    // Values as the window shows them (grouped numbers, Sì/No); a cell holding a tab, a line
    // break or a quote is quoted as spreadsheets paste it; rows out of range are skipped.
    EXPECT_EQ(rowsAsText(m_list, {0, 1, 7}),
              QStringLiteral("Codice\tDescrizione\tQuantità\tPrezzo\tData listino\tAttivo\tIVA\n"
                             "A;1\t\"Vite \"\"grande\"\"\"\t12\t1.234,50\t01/03/2026\tSì\t22\n"
                             "\"B\n2\"\t\"Perno; acciaio\tinox\"\t\t-0,75\t\tNo\t22\n"));
    EXPECT_EQ(rowsAsText(m_list, {}),
              QStringLiteral("Codice\tDescrizione\tQuantità\tPrezzo\tData listino\tAttivo\tIVA\n"));
}

} // namespace
