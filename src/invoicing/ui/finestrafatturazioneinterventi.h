#pragma once

#include "host/window/parscontroller.h"

#include <QList>

namespace arv {

/// "Fatturazione Interventi" (VESK0050D): the run's parameters, then the interventions it would
/// invoice ("Selezione Interventi da Fatturare", all selected; "Righe" shows the current one's
/// rows and their accounting data), then the run. After a run "&Fatture" shows its invoices,
/// "&Risultato" saves the two panes and "e&Mail/Fax" mails them. Closing the window releases
/// every reservation held under "VESK0050D". Without row types for invoices the window says
/// so and does not open.
class TFVeskViewInterventiFatturazione : public TFDBChildParsPage {
    Q_OBJECT
public:
    TFVeskViewInterventiFatturazione();
    ~TFVeskViewInterventiFatturazione() override;
    QStringList pageCaptions() const override {
        return {QStringLiteral("Parametri"), QStringLiteral("Selezione Interventi da Fatturare")};
    }
    /// Refuses to open without the row types invoices need (the message says which).
    void load() override;
    bool isActionEnabled(const QString& name) const override;
    bool isReadOnly(const QString& field) const override;
    /// Selected interventions are highlighted.
    bool isRowHighlighted(int row) const override;

    /// The invoices the last run committed, and whether it was provisional.
    const QList<int>& fattureGenerate() const { return m_fatture; }
    bool ultimaProvvisoria() const { return m_provvisoria; }

protected:
    void onValueChanged(const FieldDef& field) override;
    void validateParameters() override;
    QList<QVariantMap> loadSelection() override;
    void esegui(RunLog& log) override;

private:
    void assegnaContoBonifici();
    void righe();
    void invia();

    QString m_contoBonifici;
    QList<int> m_fatture;
    bool m_provvisoria = false;
};

/// Registers "Fatturazione Interventi" and its dialogs under the class names of the module's
/// choice table.
void registerInterventiFatturazioneWindows();

} // namespace arv
