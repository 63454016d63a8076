#pragma once

#include "host/window/dialogcontroller.h"

namespace arv {

class SalesDocumentController;

/// "Dati Aggiuntivi Impianti" of a delivery-note or invoice row: the installation linked to the
/// row, "Collega impianto" (one of the document's customer and destination, chosen in
/// "Elenco Impianti") or "Genera impianto" ("Generazione Nuovo Impianto": type, descriptions,
/// person in charge and date proposed from the document, then GeneraImpiantoDaDocumento). Both
/// only while the row has no installation and the document is being edited.
class Tfvesk0046d : public TfdlgBase {
    Q_OBJECT
public:
    explicit Tfvesk0046d(SalesDocumentController& documento, QObject* parent = nullptr);
    bool isActionEnabled(const QString& name) const override;

    void collega();
    void genera();

private:
    void imposta(int kImpiantiT);
    bool libero() const;

    SalesDocumentController& m_documento;
};

/// With FlImpiantiDocVen = 1, the delivery-note and invoice windows get the button "Impianto"
/// and, inside their save, keep the installation rows of their rows up to date
/// (VESK_AggiornamentoImpianto; a failure stops the save with "Errore in aggiornamento
/// impianto"). The setting is read when a window opens.
void registraImpiantiDocumentiVendita();

} // namespace arv
