#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace arv {

class Host;

/// What exporting one invoice gave: its file, or the reasons it was refused (nothing written,
/// no progressive taken).
struct EsitoFatturaPA {
    int kFattCliT = 0;
    QString documento; ///< "Fattura 12/2026"
    QString progressivo, nomeFile, percorso, formato;
    QStringList errori;
    bool esportata() const { return errori.isEmpty() && !nomeFile.isEmpty(); }
};

/// A file of the same name already in the folder: the export stops (the batch too), since the
/// progressive and the folder no longer agree.
class FileFatturaPAEsistente : public std::exception {
public:
    explicit FileFatturaPAEsistente(QString testo) : m_testo(std::move(testo)) {}
    const QString& text() const { return m_testo; }
    const char* what() const noexcept override { return "file esistente"; }

private:
    QString m_testo;
};

/// Writes sales invoices and credit notes (FattureCliTeste) as electronic invoice files.
///
/// Each invoice is read and checked first; one that passes takes the company-wide progressive
/// under a row lock inside its own transaction, its file is written (a temporary file, fsync,
/// then a link that never replaces an existing file) and logged in FatturePAFile; a failed
/// commit removes the file. Exporting does not lock the invoice: a corrected invoice is
/// exported again under a new progressive.
class EsportazioneFatturePA {
public:
    explicit EsportazioneFatturePA(Host& host) : m_host(host) {}

    /// The folder of the files: the company key HOST/DITTA/CartellaFatturePA (relative to the
    /// company folder unless absolute), "fatturepa" in the company folder when unset.
    QString cartella() const;
    /// Exports one invoice. A refusal is in `errori`; throws FileFatturaPAEsistente when the
    /// file's name is taken, UserError when the folder cannot be written.
    EsitoFatturaPA esporta(int kFattCliT);
    /// The name of the last file written for an invoice; empty when never exported.
    QString ultimoFile(int kFattCliT) const;
    /// The invoices and credit notes dated in the period (and of the series, when given) in
    /// date and number order; without `riesporta` only those never exported.
    QList<int> daEsportare(const QDate& da, const QDate& a, std::optional<int> serie,
                           bool riesporta) const;

private:
    Host& m_host;
};

} // namespace arv
