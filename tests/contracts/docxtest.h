/*
 * Helpers for tests that need a real .docx template. scriviDocx packs a body of WordprocessingML
 * into the smallest package the document code opens: a content types file, a root relationships
 * file, and word/document.xml. It writes the package with scriviZip. The other helpers return XML
 * fragments to concatenate into that body: paragraphs holding simple or complex merge fields,
 * table rows, and the field or text content of cells.
 */
#pragma once

#include "contracts/print/archiviozip.h"
#include "platform/error.h"

#include <QByteArray>
#include <QString>

namespace arv::test {

/// Writes a minimal .docx whose body is `corpo` (WordprocessingML inside w:body).
inline bool scriviDocx(const QString& percorso, const QString& corpo) {
    // Declares the content type of the main part, so word/document.xml is recognised as the
    // document body.
    const QByteArray tipi =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";
    // The root relationship rId1 points at word/document.xml as the office document, which is how
    // a reader finds the body.
    const QByteArray rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>";
    // corpo is inserted as UTF-8 with no checking, so it must already be well-formed
    // WordprocessingML.
    const QByteArray documento =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
        "<w:body>" +
        corpo.toUtf8() + "</w:body></w:document>";
    // A write failure that scriviZip reports as Error becomes false, which lets callers use
    // EXPECT_TRUE instead of handling exceptions.
    try {
        scriviZip(percorso, {{QStringLiteral("[Content_Types].xml"), tipi},
                             {QStringLiteral("_rels/.rels"), rels},
                             {QStringLiteral("word/document.xml"), documento}});
    } catch (const Error&) {
        return false;
    }
    return true;
}

/// A paragraph with a simple merge field.
inline QString campoSemplice(const QString& campo) {
    // %1 appears twice, and arg fills both, so the instruction and the «placeholder» result show
    // the same field name.
    return QStringLiteral("<w:p><w:fldSimple w:instr=\" MERGEFIELD %1 \\* MERGEFORMAT \">"
                          "<w:r><w:t>\u00ab%1\u00bb</w:t></w:r></w:fldSimple></w:p>")
        .arg(campo);
}

/// A paragraph with a complex merge field whose instruction Word split over two runs.
inline QString campoComplesso(const QString& campo) {
    // The instruction is split over two instrText runs, " MERGEFIELD " and the field name. The
    // result run is bold, so a merge has to join the instruction text across runs and replace the
    // whole region from begin to end.
    return QStringLiteral(
               "<w:p><w:r><w:t xml:space=\"preserve\">N. </w:t></w:r>"
               "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
               "<w:r><w:instrText xml:space=\"preserve\"> MERGEFIELD </w:instrText></w:r>"
               "<w:r><w:instrText>%1 \\* MERGEFORMAT </w:instrText></w:r>"
               "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
               "<w:r><w:rPr><w:b/></w:rPr><w:t>\u00ab%1\u00bb</w:t></w:r>"
               "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>")
        .arg(campo);
}

/// A one-cell-per-field table row.
inline QString rigaTabella(const QStringList& celle) {
    // Each cell's content is wrapped in its own paragraph, because a table cell must contain at
    // least one paragraph.
    QString out = QStringLiteral("<w:tr>");
    for (const QString& c : celle)
        out += QStringLiteral("<w:tc><w:p>") + c + QStringLiteral("</w:p></w:tc>");
    return out + QStringLiteral("</w:tr>");
}

inline QString cellaCampo(const QString& campo) {
    // An empty simple field with no result run, as a cell in the row template of the rows table.
    return QStringLiteral("<w:fldSimple w:instr=\" MERGEFIELD %1 \"/>").arg(campo);
}

inline QString cellaTesto(const QString& testo) {
    // testo is inserted into the XML as is, so it must not contain XML special characters.
    return QStringLiteral("<w:r><w:t>%1</w:t></w:r>").arg(testo);
}

} // namespace arv::test
