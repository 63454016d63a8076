#pragma once

#include "host/window/dialogcontroller.h"
#include "interventions/schemimanutenzione.h"

#include <functional>
#include <memory>

namespace arv {

class SchemiRepository;
class TFVeskViewGestioneSchema;

/// The planned dates of the dialog's current job, as a grid of their own: a view binds a
/// second rows grid to it. Dates come only from the generation; a date with an intervention is
/// refused any change and marked (`_Generato`, isRowHighlighted) for the highlight colours.
class DateSchemaController : public WindowController {
    Q_OBJECT
public:
    explicit DateSchemaController(TFVeskViewGestioneSchema& dialogo);
    WindowKind kind() const override { return WindowKind::Dialog; }

    const FieldSet* rowFields() const override { return &m_campi; }
    int rowCount() const override;
    QVariant rowValue(int row, const QString& field) const override;
    int currentRow() const override { return m_corrente; }
    bool selectRow(int row) override;
    bool rowsEditable() const override;
    bool isRowReadOnly(const QString& field) const override;
    bool isRowHighlighted(int row) const override;
    void appendRow() override;
    void setRowValue(const QString& field, const QVariant& value) override;
    void deleteRow() override;

    /// Reads the current job's dates again (another job became current, dates were made).
    void aggiorna();

private:
    /// The current date, refused when it already has its intervention.
    ContrattiRSchemaD& dataModificabile();

    TFVeskViewGestioneSchema& m_dialogo;
    FieldSet m_campi;
    QStringList m_guidd; ///< the dates shown, by date
    int m_corrente = -1;
};

/// "Gestione Schema Manutenzione Programmate": the job copies of one contract row above (the
/// rows) and the planned dates of the current job below (dateController()). "Genera Schema"
/// plans the current job with its messages, "Genera Tutti" every job silently; changing how a
/// job starts computes its `DataInizio` and `DataPrimo` again. Jobs are never added by hand and
/// one with dates is not deleted ("Schema Interventi già generati"). The dialog edits a copy of
/// the schedules: "Conferma" hands it back to the contract (or, opened on a stored row by its
/// key, writes the row's schedule), "Annulla" leaves everything as it was. Read-only, it only
/// shows.
class TFVeskViewGestioneSchema : public TfdlgBase {
    Q_OBJECT
public:
    TFVeskViewGestioneSchema();
    ~TFVeskViewGestioneSchema() override;

    /// Shows the schedule of `riga` held in `memoria` (the contract's schedules in memory),
    /// first copying the row's scheme when it has no copies and the dialog may change it
    /// ("Errore in generazione schema contratti" and false when that fails). `tecnico`, when
    /// not empty, replaces the template jobs' technician.
    bool InitForm(bool readOnly, const ContrattiR& riga, const QString& tecnico,
                  SchemiContratto& memoria, SchemiRepository& repo);
    /// Opened by a choice on a stored row: "KContrattiR", or "KContrattiR;L" to only show.
    /// Reads the contract's schedules, and "Conferma" writes the row's back.
    bool initForm(const QString& keyText) override;

    bool readOnly() const { return m_readOnly; }
    const ContrattiR& riga() const { return m_riga; }
    SchemiContratto& lavoro() { return *m_lavoro; }
    /// The key (`GUID`) of the current job; empty when the row has none.
    QString guidCorrente() const;
    DateSchemaController& dateController() { return *m_date; }

    const FieldSet* rowFields() const override { return &m_campi; }
    int rowCount() const override { return static_cast<int>(m_guid.size()); }
    QVariant rowValue(int row, const QString& field) const override;
    int currentRow() const override { return m_corrente; }
    bool selectRow(int row) override;
    bool rowsEditable() const override { return !m_readOnly; }
    bool isRowReadOnly(const QString& field) const override;
    void appendRow() override;
    void setRowValue(const QString& field, const QVariant& value) override;
    void deleteRow() override;
    bool isActionEnabled(const QString& name) const override;
    bool isModified() const override { return m_modificato; }

    /// Something in the working copy changed (the dates grid tells it too).
    void segnaModificato();

protected:
    void conferma() override;

private:
    void mostra(int corrente);
    ContrattiRSchema& schema(int row);
    const ContrattiRSchema& schema(int row) const;
    void generaSchema();
    void generaTutti();

    FieldSet m_campi;
    std::unique_ptr<SchemiContratto> m_lavoro;
    std::unique_ptr<DateSchemaController> m_date;
    std::unique_ptr<SchemiContratto> m_proprio; ///< the contract's schedules, opened by key
    SchemiContratto* m_contratto = nullptr; ///< where "Conferma" hands the copy back
    bool m_salva = false;                   ///< opened by key: "Conferma" writes the row
    ContrattiR m_riga;
    bool m_readOnly = false;
    bool m_modificato = false;
    QStringList m_guid; ///< the row's jobs, in order
    int m_corrente = -1;
};

/// SMC_GestioneSchema: the schedule dialog of one contract row over the contract's schedules
/// in memory. `mostra` shows it (modal in the desktop, scripted headless); the result is whether
/// it opened and was confirmed; `memoria` changes only then.
bool SMC_GestioneSchema(bool readOnly, const ContrattiR& riga, const QString& tecnico,
                        SchemiContratto& memoria, SchemiRepository& repo,
                        const std::function<void(TFVeskViewGestioneSchema&)>& mostra);

/// The choice that opens the dialog on a stored row: "VESKGESTIONESCHEMA;KContrattiR" (";L"
/// after the key opens it read-only). Not in the menu: the contract window opens the dialog.
QString gestioneSchemaCode();

} // namespace arv
