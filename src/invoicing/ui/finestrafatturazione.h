#pragma once

#include "host/print/inviofatture.h"
#include "host/window/parscontroller.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace arv {

/// "Generazione fatture da contratti" (VESK0022F): the run's parameters, then the contracts it
/// would invoice ("Selezione Contratti da Fatturare", all selected), then the run. After a run
/// "&Fatture" shows its invoices, "&Risultato" saves the two panes, "e&Mail/Fax" opens
/// "Invio fatture per e-mail" and mails the invoices chosen there as PDF, one line each in
/// "Risultati", with progress and "Interrompi".
class TfVeskViewContrattiFatturazione : public TFDBChildParsPage {
    Q_OBJECT
public:
    TfVeskViewContrattiFatturazione();
    QStringList pageCaptions() const override {
        return {QStringLiteral("Parametri"), QStringLiteral("Selezione Contratti da Fatturare")};
    }
    bool isActionEnabled(const QString& name) const override;

    /// Opens the host's invoice list showing only these invoices (KFattCliT); installed by the
    /// program that has a main window. Unset: the invoices are listed in a message.
    using ApriFatture = std::function<bool(const QList<int>& chiavi)>;
    static ApriFatture& apriFatture();

    /// Mails `fatture` with the subject and text given (their fields filled per invoice) as a
    /// further step of the run: a line per invoice in "Risultati" (and in "Errori" when not
    /// sent), each sending recorded; "Interrompi" stops between invoices.
    void inviaFatture(const QList<FatturaDaInviare>& fatture, const QString& oggetto,
                      const QString& testo);

    /// The invoices the last run committed, and whether it was provisional.
    const QList<int>& fattureGenerate() const { return m_fatture; }
    bool ultimaProvvisoria() const { return m_provvisoria; }
    /// Saves the panes as "Risultato" and "Errori" (.html, and .pdf where the program can
    /// draw) in `cartella`; returns the files written.
    QStringList salvaRisultato(const QString& cartella) const;

protected:
    void onValueChanged(const FieldDef& field) override;
    void validateParameters() override;
    QList<QVariantMap> loadSelection() override;
    void esegui(RunLog& log) override;

private:
    void assegnaContoBonifici();
    void mostraFatture();
    void risultato();
    void invia();

    QString m_contoBonifici;
    QList<int> m_fatture;
    bool m_provvisoria = false;
};

/// Registers the invoicing windows under the class names of the module's choice table.
void registerInvoicingWindows();

} // namespace arv
