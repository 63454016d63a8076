#pragma once

#include "contracts/rinnovocontratti.h"
#include "host/print/report.h"
#include "host/window/documentcontroller.h"
#include "host/window/parscontroller.h"

#include <functional>
#include <memory>
#include <optional>

namespace arv {

/// The renewed rows as a printable list (HTML): contract, period, article, description,
/// quantity, price, index price and net amount, adjustment rows marked.
QString listaRigheRinnovateHtml(const QList<RigaRinnovata>& righe, const QStringList& risultati,
                                const QStringList& errori);

/// "Articoli Obsoleti": the obsolete articles of the due rows with their alternatives, and the
/// three answers "Sostituisci e Aggiorna", "Mantieni e Aggiorna", "Annulla Aggiornamento".
class TFVeskViewDArticoliObsoleti : public WindowController {
    Q_OBJECT
public:
    /// Shows the dialog modally (the desktop sets it). Empty (vesk, tests): the answer is asked
    /// as a question with the list, Yes replacing, No keeping, Cancel (or no answer) cancelling.
    using Mostra = std::function<void(TFVeskViewDArticoliObsoleti&)>;
    static Mostra& mostra();
    /// Shows the list and returns the answer.
    static SceltaObsoleti chiedi(const QList<ArticoloObsoleto>& articoli);

    explicit TFVeskViewDArticoliObsoleti(const QList<ArticoloObsoleto>& articoli,
                                         QObject* parent = nullptr);
    WindowKind kind() const override { return WindowKind::Dialog; }
    SceltaObsoleti scelta() const { return m_scelta; }

    const FieldSet* rowFields() const override { return &m_colonne; }
    int rowCount() const override { return static_cast<int>(m_articoli.size()); }
    QVariant rowValue(int row, const QString& field) const override;

private:
    FieldSet m_colonne;
    QList<ArticoloObsoleto> m_articoli;
    SceltaObsoleti m_scelta = SceltaObsoleti::Annulla;
};

/// "Rinnovo Contratti" (VESK0021F): the run's parameters, "Esegui" after "Conferma elaborazione ? "
/// and the result panes; "Risultato" prints the working table with the messages (print preview;
/// without one, and through "Salva risultato...", a PDF or an HTML file). `FileRisultato`, when
/// filled, saves them at the end of every run (for scheduled runs, vesk included).
class TFVeskViewContrattiRinnovo : public TFDBChildPars {
    Q_OBJECT
public:
    /// Asks where to save the result (the desktop: a file dialog); empty: an input box.
    using ChiediFile = std::function<std::optional<QString>()>;
    static ChiediFile& chiediFile();

    TFVeskViewContrattiRinnovo();
    /// Closes at once when the host has no descriptive row type.
    void load() override;
    const QList<RigaRinnovata>& righeRinnovate() const { return m_righe; }
    /// Writes the result to `file`: the print as PDF for a ".pdf" name, the HTML list
    /// otherwise. Throws UserError.
    void salvaRisultato(const QString& file) const;
    /// The last run's result as a print (layout "rinnovo").
    std::unique_ptr<Report> stampaRisultato() const;
    ParametriRinnovo parametri() const;

protected:
    void validateParameters() override;
    void esegui(RunLog& log) override;

private:
    void controllaRisultato() const;

    QList<RigaRinnovata> m_righe;
    bool m_provvisoria = true; ///< of the last run
    QDate m_data;
};

/// "Indici di Ricalcolo Prezzi" (VESK0006F): index tables and their values by validity date.
DocumentDescription indiciIstatDescription();

class TFVeskViewIndiciIstat : public DocumentController {
    Q_OBJECT
public:
    TFVeskViewIndiciIstat();
    void deleteRow() override;

protected:
    void doSave() override;
};

/// "Aggiorna Condizioni Contratto" (VESK0056D).
class TFvesk0056d : public TFDBChildPars {
    Q_OBJECT
public:
    TFvesk0056d();

protected:
    void esegui(RunLog& log) override;
};

/// "Aggiorna Contratti" (VESKAGGIORNACONTRATTI): heads chosen on the second page.
class TFVeskViewAggiornaContratti : public TFDBChildParsPage {
    Q_OBJECT
public:
    TFVeskViewAggiornaContratti();

protected:
    QList<QVariantMap> loadSelection() override;
    void esegui(RunLog& log) override;
};

/// Registers the renewal, the index tables and the two bulk updates.
void registerRenewalWindows();

} // namespace arv
