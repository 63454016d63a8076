#pragma once

#include "core/definizioni.h"
#include "host/window/dialogcontroller.h"
#include "host/window/editingcopy.h"

namespace arv {

/// "Gestione Dati Contabili Riga": VAT code ("Codice"), revenue account ("Conto di ricavo")
/// and, for an intervention row, its type ("Tipo rigo:") of one source row of invoicing.
/// "Conferma" checks them against the host's tables and writes them into the stored row; a
/// refusal is shown and the dialog stays open.
class TFVeskViewDManuDatiContabRiga : public TfdlgBase {
    Q_OBJECT
public:
    /// `origine` tnIntervento (key KInterventiR) or tnContratto (key KContrattiR, no type).
    TFVeskViewDManuDatiContabRiga(TNVESK_TipoDoc origine, int chiave, QObject* parent = nullptr);
    bool isReadOnly(const QString& field) const override;

protected:
    void conferma() override;

private:
    TNVESK_TipoDoc m_origine;
    int m_chiave;
};

/// The rows of one intervention (`tnIntervento`) or the rows still to invoice of one contract
/// (`tnContratto`) as invoicing sees them ("TR", "Prodotto", "Descrizione ", "Quantità",
/// "Prezzo Un.", "Imp. Netto", "C.Iva", "C.to Ricavo", "da non fatt."); "Modifica Iva/Ricavo"
/// opens "Gestione Dati Contabili Riga" for the current row.
class TFVeskViewDRigheFatturazione : public TfdlgBase {
    Q_OBJECT
public:
    TFVeskViewDRigheFatturazione(TNVESK_TipoDoc origine, int kTesta, QObject* parent = nullptr);

    const FieldSet* rowFields() const override { return &m_righe.fields(); }
    int rowCount() const override { return m_righe.count(); }
    QVariant rowValue(int row, const QString& field) const override;
    int currentRow() const override { return m_corrente; }
    bool selectRow(int row) override;
    /// Rows that are not invoiced are drawn apart.
    bool isRowHighlighted(int row) const override;

private:
    void carica();
    void modifica();

    TNVESK_TipoDoc m_origine;
    int m_kTesta;
    EditingCopy m_righe;
    int m_corrente = -1;
};

} // namespace arv
