#pragma once

#include "platform/runlog.h"
#include "windowcontroller.h"

#include <functional>

namespace arv {

/// Base of the parameter-and-batch windows: a one-record parameter table (the record), the
/// action "Esegui" running the batch, and its outcome in a RunLog whose lines are the
/// "Risultati" and "Errori" panes (stdout and stderr in vesk). "Interrompi" asks the run to stop
/// between items. An exception stops the run and becomes a line of "Errori", as does a stop.
class TFDBChildPars : public WindowController {
    Q_OBJECT
public:
    static QString stoppedText() { return QStringLiteral("Elaborazione interrotta dall'utente"); }

    WindowKind kind() const override { return WindowKind::Batch; }
    RunLog& runLog() { return m_log; }
    const RunLog& runLog() const { return m_log; }
    bool isRunning() const { return m_running; }
    /// A run happened and reported errors.
    bool lastRunFailed() const { return m_ran && m_log.hasErrors(); }
    bool hasRun() const { return m_ran; }
    /// Asks the running batch to stop ("Interrompi").
    void cancelRun() { m_log.requestCancel(); }
    bool isActionEnabled(const QString& name) const override;
    bool canClose() override { return !m_running; }
    /// "Pronto", "Elaborazione in corso" or how the last run ended.
    QString stateText() const override;
    /// Pages of the window: one here, parameters and selection in TFDBChildParsPage.
    virtual int pageCount() const { return 1; }
    virtual int currentPage() const { return 0; }

protected:
    explicit TFDBChildPars(const FieldSet& parameters, QObject* parent = nullptr);
    /// Checks the parameters before a run; throws UserError with the text to show.
    virtual void validateParameters() {}
    /// The batch (`btEseguiClick`): reads the parameters, writes each outcome to `log`, checks
    /// `log.cancelRequested()` between items and reports `log.progress()`. A skipped item adds an
    /// error line and the run goes on; an exception stops it.
    virtual void esegui(RunLog& log) = 0;
    /// Runs the batch now (the "Esegui" action without the enabled check).
    void runBatch();
    /// Runs a further step after a run (mailing what it made) as a run of its own: running
    /// state, progress and "Interrompi", its lines appended to the panes the run filled.
    void runFurther(const std::function<void(RunLog&)>& work);

private:
    void runGuarded(const std::function<void(RunLog&)>& work);

    RunLog m_log;
    bool m_running = false;
    bool m_ran = false;
};

/// A parameter-and-batch window with a second page: "Avanti" checks the parameters and fills the
/// page with the items the run will process (each with the flag `FlSeleziona`, on by default);
/// "Sel. Tutti" / "Desel. Tutti" tick or clear them all; "Indietro" goes back; "Esegui" on the
/// second page processes the selected items.
class TFDBChildParsPage : public TFDBChildPars {
    Q_OBJECT
public:
    int pageCount() const override { return 2; }
    int currentPage() const override { return m_page; }
    /// Captions of the two pages.
    virtual QStringList pageCaptions() const {
        return {QStringLiteral("Parametri"), QStringLiteral("Selezione")};
    }
    bool isActionEnabled(const QString& name) const override;

    const FieldSet* rowFields() const override { return &m_selection.fields(); }
    int rowCount() const override { return m_selection.count(); }
    QVariant rowValue(int row, const QString& field) const override;
    int currentRow() const override { return m_currentRow; }
    bool selectRow(int row) override;
    bool rowsEditable() const override { return true; }
    bool isRowReadOnly(const QString& field) const override;
    void setRowValue(const QString& field, const QVariant& value) override;
    /// Ticks (or clears) every item of the second page.
    void selectAll(bool on);
    /// How many items are ticked and, where the page has amounts, their total:
    /// "40 contratti selezionati, € 12.161,44".
    QString selectionSummary() const;

protected:
    /// `selection` lists the columns of the second page; `FlSeleziona` is added in front.
    TFDBChildParsPage(const FieldSet& parameters, const FieldSet& selection,
                      QObject* parent = nullptr);
    /// The items the run would process with the current parameters.
    virtual QList<QVariantMap> loadSelection() = 0;
    /// The items of the second page still selected.
    QList<QVariantMap> selectedRows() const;
    /// What the summary counts ("contratto selezionato", "contratti selezionati") and the
    /// amount column it adds up (empty: none).
    void setSelectionNames(const QString& one, const QString& many,
                           const QString& amountField = QString());

private:
    EditingCopy m_selection;
    QString m_one = QStringLiteral("riga selezionata");
    QString m_many = QStringLiteral("righe selezionate");
    QString m_amountField;
    int m_page = 0;
    int m_currentRow = -1;
};

} // namespace arv
