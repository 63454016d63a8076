#pragma once

#include "dialogcontroller.h"

#include <QStringList>
#include <QVariantList>
#include <functional>

namespace arv {

/// One row to put in order: the caller's id of the row and the values of the columns shown.
struct RigaDaOrdinare {
    QVariant id;
    QVariantMap valori; ///< by column name (compared without case)
};

/// "Ordinamento righe": the rows of a document, read-only, in their present order. "Su" and
/// "Giu" (Ctrl+Up, Ctrl+Down) move the current row by one place, "Primo" and "Ultimo"
/// (Ctrl+Home, Ctrl+End) to the top and the bottom; the row stays current as it moves.
/// "Conferma" gives the ids in the new order (ordine()); "Annulla" gives nothing.
class TfdlgOrdinamentoRighe : public TfdlgBase {
    Q_OBJECT
public:
    /// `colonne` are the columns shown; their fields are made read-only.
    TfdlgOrdinamentoRighe(const FieldSet& colonne, QList<RigaDaOrdinare> righe,
                          QObject* parent = nullptr);
    /// Columns named by "TipoRigo;IdProdotto;Descrizione;IdUm" with their captions in the same
    /// order (a missing caption is the column's name), shown as texts.
    TfdlgOrdinamentoRighe(const QString& colonne, const QStringList& didascalie,
                          QList<RigaDaOrdinare> righe, QObject* parent = nullptr);

    const FieldSet* rowFields() const override { return &m_colonne; }
    int rowCount() const override { return static_cast<int>(m_righe.size()); }
    QVariant rowValue(int row, const QString& field) const override;
    Stato rowStato(int) const override { return Stato::Loaded; }
    int currentRow() const override { return m_corrente; }
    bool selectRow(int row) override;
    bool isActionEnabled(const QString& name) const override;

    /// The ids in the confirmed order; empty until "Conferma" went through.
    QVariantList ordine() const { return accepted() ? m_ordine : QVariantList(); }
    /// The ids as the rows stand now (confirmed or not).
    QVariantList ordineAttuale() const;

protected:
    void conferma() override;

private:
    void sposta(int verso);
    void aggiungiAzioni();

    FieldSet m_colonne;
    QList<RigaDaOrdinare> m_righe;
    int m_corrente = -1;
    QVariantList m_ordine;
};

/// Shows "Ordinamento righe" through presentaDialogo (modal in arv, driven by a vesk script)
/// and calls `confermato` with the ids in the new order when it is confirmed; nothing happens
/// on "Annulla".
void ordinaRighe(const QString& colonne, const QStringList& didascalie, QList<RigaDaOrdinare> righe,
                 std::function<void(const QVariantList& ordine)> confermato);

} // namespace arv
