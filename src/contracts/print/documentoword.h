#pragma once

#include "stampacontratti.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>

namespace arv {

/// A word-processor document (.docx) filled from print datasets, the host's word-processor
/// service as the module uses it:
/// - merge fields `MERGEFIELD dataset.Field`, simple (`w:fldSimple`) or complex (`w:fldChar`
///   begin / `w:instrText` / separate / end), are replaced by the field's value, formatted with
///   the pattern registered for "dataset.Field" (formattaNumero), else as it is;
/// - a table is repeated once per record: the table whose title (Word: Table Properties, Alt
///   Text, Title: `w:tblCaption`) or whose first cell reads the table's name ("RIGHE"); with the
///   name in the first cell, that first row is the marker and is dropped. The row repeated is
///   the first one holding a field of the dataset (the last row when none does);
/// - a text such as "$TotQta$" is replaced even when Word split it across several runs.
/// The body, headers and footers are filled; every other part is copied as it is.
class DocumentoWord {
public:
    /// Reads the template; throws Error naming the file when it is not a .docx document.
    explicit DocumentoWord(const QString& modello);
    ~DocumentoWord();
    DocumentoWord(const DocumentoWord&) = delete;
    DocumentoWord& operator=(const DocumentoWord&) = delete;

    /// The pattern of a merge field, "qRighe.Prezzo" -> "#,##0.00|#".
    void registraFormato(const QString& campo, const QString& pattern);
    /// Repeats the table `nome` once per record of `dataset`; false when there is no such table.
    bool riempiTabella(const QString& nome, const QString& dataset,
                       const QList<RecordStampa>& record);
    /// Replaces every occurrence of `testo` by `valore`.
    void sostituisci(const QString& testo, const QString& valore);
    /// Replaces the merge fields of `dataset` by the record's values (an unknown field of the
    /// dataset by an empty text; fields of other datasets stay).
    void unisci(const QString& dataset, const RecordStampa& record);
    /// Writes the document (aside first, then renamed over `percorso`); throws Error.
    void salva(const QString& percorso) const;

    /// The text of a document part's paragraphs, one line each (for checks).
    static QString testoDocumento(const QString& percorsoDocx);

private:
    struct Parte;
    QString valore(const QString& dataset, const QString& campo, const RecordStampa& r) const;

    QString m_modello;
    QList<QPair<QString, QByteArray>> m_voci; ///< zip entries in order; XML parts re-written
    std::vector<std::unique_ptr<Parte>> m_parti;
    QHash<QString, QString> m_formati; ///< lower-case "dataset.field" -> pattern
};

} // namespace arv
