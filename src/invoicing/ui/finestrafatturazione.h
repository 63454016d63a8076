#pragma once

#include "host/window/parscontroller.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace arv {

/// "Generazione fatture da contratti" (VESK0022F): the run's parameters, then the contracts it
/// would invoice ("Selezione Contratti da Fatturare", all selected), then the run. After a run
/// "&Fatture" shows its invoices, "&Risultato" saves the two panes, "e&Mail/Fax" sends the
/// invoices as PDF once the invoice print is installed.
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
    /// Turns invoices (KFattCliT) into PDF files and sends them through the host's mail sender;
    /// installed with the invoice print. Returns the files made. Unset: "Funzione non ancora
    /// disponibile".
    using InviaFatture = std::function<QStringList(const QList<int>& chiavi)>;
    static InviaFatture& inviaFatture();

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
    void selezionaTutti(bool on);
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
