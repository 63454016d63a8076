/*
 * Tests for the Word template printing and its number formatting. formattaNumero is checked on its
 * own against format patterns. DocumentoWord is checked end to end: a fixture writes a small .docx
 * template into a temporary folder, the test fills it with riempiTabella, sostituisci and unisci,
 * saves it with salva, and reads the text back with testoDocumento. Other tests check that the
 * saved file opens in the system unzip tool, that damaged or hostile templates are refused by the
 * constructor, and that Tfvesk0003d::ImpostaLogoDitta moves the logo and company name of the
 * contracts layout from INI files.
 */
#include "contracts/print/archiviozip.h"
#include "contracts/print/documentoword.h"
#include "contracts/print/elencodocumenti.h"
#include "contracts/print/formatinumeri.h"
#include "contracts/print/tfvesk0003d.h"
#include "docxtest.h"
#include "host/print/reportlayout.h"
#include "host/window/listexport.h"
#include "platform/error.h"

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace arv;
using namespace arv::test;

namespace {

// Parses the decimal literal exactly. All the prices and expected values below go through it, so
// no test depends on floating-point rounding.
Decimal D(const char* t) {
    return Decimal::fromString(QString::fromLatin1(t));
}

// One row for the rows table. The keys Descrizione and Prezzo are the parts after the dot in the
// qRighe.Descrizione and qRighe.Prezzo merge fields of the templates, and the price is stored as a
// Decimal inside the QVariant.
RecordStampa riga(const char* descrizione, const char* prezzo) {
    RecordStampa r;
    r.set(QStringLiteral("Descrizione"), QString::fromUtf8(descrizione));
    r.set(QStringLiteral("Prezzo"), QVariant::fromValue(D(prezzo)));
    return r;
}

// Output uses '.' for thousands and ',' for decimals. Patterns may have sections separated by ';'.
// With "#,##0.00;;#", zero takes the third section "#" and prints nothing, while -80 has an empty
// second section and falls back to the first, giving "-80,00". "|#" also blanks zero. A "#"
// integer part drops the leading zero (0.5 → ",50"). 0.125 rounds up to "0,13", and -0.001 rounds
// to "0,00" with no minus sign.
TEST(FormatiNumeri, PatternsOfThePrints) {
    const struct {
        const char* valore;
        const char* pattern;
        const char* atteso;
    } casi[] = {
        {"1234.5", "#,##0.00", "1.234,50"}, {"0", "#,##0.00;;#", ""},
        {"-80", "#,##0.00;;#", "-80,00"},   {"800", "#,###.00", "800,00"},
        {"0.5", "#,###.00", ",50"},         {"10", "0.00", "10,00"},
        {"0.125", "#,##0.00", "0,13"},      {"0", "#,##0.000|#", ""},
        {"12.5", "#,##0.##", "12,5"},       {"1234567", "#,##0", "1.234.567"},
        {"-0.001", "#,##0.00", "0,00"},
    };
    // The value and the pattern are streamed into the failure message so that a failing row of the
    // table can be identified.
    for (const auto& c : casi)
        EXPECT_EQ(formattaNumero(D(c.valore), QString::fromLatin1(c.pattern)),
                  QString::fromUtf8(c.atteso))
            << c.valore << " " << c.pattern;
}

// Each test gets its own QTemporaryDir, so the template and output names can repeat across tests.
// The folder is removed when the fixture is destroyed.
class DocumentoWordTest : public ::testing::Test {
protected:
    // Writes the template with body corpo and returns its path. EXPECT rather than ASSERT is used
    // because ASSERT cannot be used in a function that returns a value; a failed write then
    // surfaces again when the DocumentoWord constructor is given the missing file.
    QString modello(const QString& corpo) {
        const QString p = m_dir.filePath(QStringLiteral("modello.docx"));
        EXPECT_TRUE(scriviDocx(p, corpo));
        return p;
    }
    QTemporaryDir m_dir;
};

// The text expected below traces the body in order: the simple field, "N. " followed by the
// complex field, an empty paragraph for the field with no value, the header row, two filled rows
// replacing the template row, the untouched second table, then the paragraph with both
// placeholders replaced.
TEST_F(DocumentoWordTest, MergesFieldsRepeatsTheRowsTableAndReplacesSplitTexts) {
    const QString corpo =
        campoSemplice(QStringLiteral("qMain.RagioneSociale")) +
        campoComplesso(QStringLiteral("qMain.IdContratto")) +
        campoSemplice(QStringLiteral("qMain.Assente")) +
        // The rows table marked by its title.
        QStringLiteral("<w:tbl><w:tblPr><w:tblCaption w:val=\"RIGHE\"/></w:tblPr>") +
        rigaTabella(
            {cellaTesto(QStringLiteral("Descrizione")), cellaTesto(QStringLiteral("Prezzo"))}) +
        rigaTabella({cellaCampo(QStringLiteral("qRighe.Descrizione")),
                     cellaCampo(QStringLiteral("qRighe.Prezzo"))}) +
        QStringLiteral("</w:tbl>") +
        // Another table, left alone.
        QStringLiteral("<w:tbl>") + rigaTabella({cellaTesto(QStringLiteral("Firma"))}) +
        QStringLiteral("</w:tbl>") +
        // "$TotQta$" split by Word over three runs, twice in one paragraph.
        QStringLiteral("<w:p><w:r><w:t xml:space=\"preserve\">Totale $Tot</w:t></w:r>"
                       "<w:r><w:rPr><w:b/></w:rPr><w:t>Q</w:t></w:r>"
                       "<w:r><w:t xml:space=\"preserve\">ta$ pezzi ($TotQta$)</w:t></w:r></w:p>");
    DocumentoWord doc(modello(corpo));
    // The key is the full "table prefix.column" name. The "|#" part blanks a zero price, so the
    // second row's price cell comes out as an empty line.
    doc.registraFormato(QStringLiteral("qRighe.Prezzo"), QStringLiteral("#,##0.00|#"));
    EXPECT_TRUE(doc.riempiTabella(QStringLiteral("RIGHE"), QStringLiteral("qRighe"),
                                  {riga("Canone", "1234.5"), riga("Copie <extra> & co.", "0")}));
    doc.sostituisci(QStringLiteral("$TotQta$"), QStringLiteral("12"));
    RecordStampa testa;
    // The key is lower case while the field is qMain.RagioneSociale, so the lookup by field name
    // is expected to ignore case. The value also contains '&', which must be escaped in the
    // output.
    testa.set(QStringLiteral("ragionesociale"), QStringLiteral("Rossi & Figli"));
    testa.set(QStringLiteral("IdContratto"), QStringLiteral("A/7"));
    doc.unisci(QStringLiteral("qMain"), testa);
    const QString uscita = m_dir.filePath(QStringLiteral("uscita.docx"));
    doc.salva(uscita);

    // testoDocumento puts each paragraph on its own line, and table cells count as paragraphs, so
    // the table comes out one cell per line.
    const QStringList righe = DocumentoWord::testoDocumento(uscita).split(QLatin1Char('\n'));
    // The first empty string is the qMain.Assente field, which gets no value from testa. The
    // second is the zero price blanked by the "|#" format.
    const QStringList attese = {QStringLiteral("Rossi & Figli"),
                                QStringLiteral("N. A/7"),
                                QString(),
                                QStringLiteral("Descrizione"),
                                QStringLiteral("Prezzo"),
                                QStringLiteral("Canone"),
                                QStringLiteral("1.234,50"),
                                QStringLiteral("Copie <extra> & co."),
                                QString(),
                                QStringLiteral("Firma"),
                                QStringLiteral("Totale 12 pezzi (12)")};
    EXPECT_EQ(righe, attese);
}

// The first row's only cell, " RIGHE ", marks the table; the surrounding spaces show that the
// title is matched after trimming. The marker row is dropped, the template row becomes "Uno" and
// "Due", and the later row "Fine" stays after them.
TEST_F(DocumentoWordTest, RowsTableMarkedByItsFirstCellLosesTheMarkerRow) {
    const QString corpo =
        QStringLiteral("<w:tbl>") + rigaTabella({cellaTesto(QStringLiteral(" RIGHE "))}) +
        rigaTabella({cellaCampo(QStringLiteral("qRighe.Descrizione"))}) +
        rigaTabella({cellaTesto(QStringLiteral("Fine"))}) + QStringLiteral("</w:tbl>");
    DocumentoWord doc(modello(corpo));
    EXPECT_TRUE(doc.riempiTabella(QStringLiteral("RIGHE"), QStringLiteral("qRighe"),
                                  {riga("Uno", "1"), riga("Due", "2")}));
    // A title that no table carries makes riempiTabella return false. It does not throw.
    EXPECT_FALSE(doc.riempiTabella(QStringLiteral("ALTRE"), QStringLiteral("qRighe"), {}));
    const QString uscita = m_dir.filePath(QStringLiteral("uscita.docx"));
    doc.salva(uscita);
    EXPECT_EQ(DocumentoWord::testoDocumento(uscita), QStringLiteral("Uno\nDue\nFine"));
}

// The output must be readable by another zip tool, here the system unzip, and writing an .xlsx in
// the same process afterwards must still work.
TEST_F(DocumentoWordTest, ReadByOtherZipToolsAndBesideTheExcelExport) {
    DocumentoWord doc(modello(campoSemplice(QStringLiteral("qMain.Numero"))));
    RecordStampa r;
    r.set(QStringLiteral("Numero"), QStringLiteral("12"));
    doc.unisci(QStringLiteral("qMain"), r);
    const QString uscita = m_dir.filePath(QStringLiteral("uscita.docx"));
    doc.salva(uscita);
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"),
                {QStringLiteral("-p"), uscita, QStringLiteral("word/document.xml")});
    ASSERT_TRUE(unzip.waitForFinished(30000));
    EXPECT_EQ(unzip.exitCode(), 0);
    // The merged value is written in a run that keeps its spaces, with the xml:space attribute set
    // to preserve.
    EXPECT_TRUE(unzip.readAllStandardOutput().contains("<w:t xml:space=\"preserve\">12</w:t>"));
    // The list of documents goes to Excel in the same process: the two zip writers must not
    // trip over each other's functions.
    TFElencoDocumenti elenco({{uscita}, {QStringLiteral("Un messaggio")}});
    const QString xlsx = m_dir.filePath(QStringLiteral("elenco.xlsx"));
    // Two rows are exported, one per element of the list. A valid xlsx is a zip file, so it starts
    // with the "PK" signature.
    EXPECT_EQ(exportRows(elenco, xlsx), 2);
    QFile f(xlsx);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.read(2), QByteArray("PK"));
}

// A file that is not a zip must make the constructor throw an Error whose message names the file.
// If the constructor does not throw, FAIL() reports the file as accepted.
TEST_F(DocumentoWordTest, ATemplateThatIsNotADocumentIsRefusedByName) {
    const QString p = m_dir.filePath(QStringLiteral("finto.docx"));
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("non sono un documento");
    f.close();
    try {
        DocumentoWord doc(p);
        FAIL() << "accepted";
    } catch (const Error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("finto.docx")));
    }
}

TEST_F(DocumentoWordTest, AHostileTemplateIsRefusedBeforeItIsUnpacked) {
    // Written as a zip, then altered as a crafted file would be: a size that would take
    // gigabytes of memory, two entries sharing their bytes, a name that leaves the folder.
    const auto centrali = [](const QByteArray& b) {
        QList<qsizetype> out;
        // Collects the offset of every central directory record by its "PK\x01\x02" signature.
        // Each search starts one byte after the last match, so back-to-back records are all found.
        for (qsizetype at = b.indexOf("PK\x01\x02"); at >= 0; at = b.indexOf("PK\x01\x02", at + 1))
            out << at;
        return out;
    };
    // Stores v at offset at as four little-endian bytes, which is the byte order ZIP uses for its
    // 32-bit fields.
    const auto metti = [](QByteArray& b, qsizetype at, quint32 v) {
        for (int i = 0; i < 4; ++i, v >>= 8)
            b[at + i] = static_cast<char>(v & 0xff);
    };
    const QByteArray testo(4000, 'a');
    const struct {
        const char* cosa;
        const char* nome;
        std::function<void(QByteArray&)> altera;
        const char* dice;
    } casi[] = {
        {"2 GB declared", "word/document.xml",
         [&](QByteArray& b) { metti(b, centrali(b).first() + 24, 0x7ffffff0u); },
         "troppo grande una volta decompresso"},
        {"entries overlap", "word/document.xml",
         [&](QByteArray& b) { metti(b, centrali(b).last() + 42, 0); }, "voci sovrapposte"},
        {"name with ..", "../../.bashrc", [](QByteArray&) {}, "nome non ammesso"},
        {"absolute name", "/etc/passwd", [](QByteArray&) {}, "nome non ammesso"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.cosa);
        const QString p = m_dir.filePath(QStringLiteral("ostile.docx"));
        // Two entries are written so that the overlap case has a distinct first and last record.
        // The name cases put the bad name on the first entry and leave the bytes as written.
        scriviZip(p, {{QString::fromLatin1(c.nome), testo}, {QStringLiteral("b.xml"), testo}});
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray b = f.readAll();
        c.altera(b);
        // The altered buffer has the same length as the file, so writing it from offset 0
        // overwrites the whole file in place.
        f.seek(0);
        f.write(b);
        f.close();
        try {
            DocumentoWord doc(p);
            FAIL() << "accepted";
        } catch (const Error& e) {
            // The message must carry both the file name and the reason for the case. The text is
            // printed on failure to show what was actually said.
            EXPECT_TRUE(e.text().contains(QStringLiteral("ostile.docx"))) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(QString::fromLatin1(c.dice))) << e.text().toStdString();
        }
    }
}

/// The elements of the contract layout's head showing `campo` (or, for the memo, `testo`).
QList<const ReportElement*> elementi(const ReportLayout& l, const QString& campo) {
    // Only the elements in the header of the first group of the main band are searched. A name
    // starting with '[' is matched as the start of the element's text rather than against its
    // field.
    QList<const ReportElement*> out;
    for (const ReportElement& e : l.main.groups.first().header.elements)
        if (e.field == campo || (campo.startsWith(QLatin1Char('[')) && e.text.startsWith(campo)))
            out << &e;
    return out;
}

// Layout coordinates come from the user's own INI file in the subfolder named after the user
// number. Without it they come from the shared file, and without either they are left as loaded.
TEST(LogoDitta, PlacedFromTheUsersIniFileElseTheCommonOne) {
    QTemporaryDir dir;
    // The folder is still empty here, so this is the layout before any INI file exists, and later
    // results are compared against it.
    const ReportLayout originale = ReportLayout::load(QStringLiteral("contratti"), dir.path());
    ReportLayout l = originale;
    // No file: nothing moves.
    Tfvesk0003d::ImpostaLogoDitta(l, dir.path(), 1);
    EXPECT_EQ(elementi(l, QStringLiteral("_LogoDT")).first()->x,
              elementi(originale, QStringLiteral("_LogoDT")).first()->x);

    QSettings comune(dir.filePath(QStringLiteral("contratti.ini")), QSettings::IniFormat);
    comune.setValue(QStringLiteral("Logo/Top"), 2);
    comune.setValue(QStringLiteral("Logo/Left"), 3);
    comune.sync();
    QDir().mkpath(dir.filePath(QStringLiteral("7")));
    QSettings utente(dir.filePath(QStringLiteral("7/contratti.ini")), QSettings::IniFormat);
    utente.setValue(QStringLiteral("Logo/Top"), 5);
    // The Left value is a string with a comma decimal, "140,5". It is expected to be read as
    // 140.5.
    utente.setValue(QStringLiteral("Logo/Left"), QStringLiteral("140,5"));
    utente.setValue(QStringLiteral("RagioneSociale/Top"), 4);
    utente.setValue(QStringLiteral("RagioneSociale/Left"), 50);
    utente.sync();

    Tfvesk0003d::ImpostaLogoDitta(l, dir.path(), 7);
    const ReportElement* logo = elementi(l, QStringLiteral("_LogoDT")).first();
    EXPECT_DOUBLE_EQ(logo->x, 140.5);
    EXPECT_DOUBLE_EQ(logo->y, 5);
    const ReportElement* nome = elementi(l, QStringLiteral("_RagioneSocialeDT")).first();
    EXPECT_DOUBLE_EQ(nome->x, 50);
    EXPECT_DOUBLE_EQ(nome->y, 4);
    // The company's memo right under the name, at its left.
    const ReportElement* memo = elementi(l, QStringLiteral("[_IndirizzoDT]")).first();
    EXPECT_DOUBLE_EQ(memo->x, 50);
    EXPECT_DOUBLE_EQ(memo->y, 4 + nome->h);

    // Another user takes the common file, which places the logo only.
    ReportLayout altro = originale;
    Tfvesk0003d::ImpostaLogoDitta(altro, dir.path(), 8);
    EXPECT_DOUBLE_EQ(elementi(altro, QStringLiteral("_LogoDT")).first()->x, 3);
    EXPECT_EQ(elementi(altro, QStringLiteral("_RagioneSocialeDT")).first()->x,
              elementi(originale, QStringLiteral("_RagioneSocialeDT")).first()->x);
}

} // namespace
