#pragma once

#include "contracts/contrattirecords.h"
#include "host/window/dialogcontroller.h"

namespace arv {

/// The notes of a contract head or row: one memo editor per note. "Conferma" keeps what was
/// typed (`note()`); the window writes it back into the record it was opened on.
class TFVeskViewDNoteContratto : public TfdlgBase {
    Q_OBJECT
public:
    /// A note: the column it is kept in and its caption.
    struct Nota {
        const char* campo;
        const char* titolo;
    };
    /// Head notes: "Note Contratto", "Motivazione annullamento".
    static QList<Nota> noteTesta();
    /// Row notes: "Note riga", "Note aggiuntive fatture".
    static QList<Nota> noteRiga();

    TFVeskViewDNoteContratto(const QString& titolo, const QList<Nota>& note,
                             const QVariantMap& valori, QObject* parent = nullptr);
    /// The notes as confirmed, by column.
    QVariantMap note() const { return m_note; }

protected:
    void conferma() override;

private:
    QVariantMap m_note;
};

/// A read-only list over a contract's stored rows: columns and rows given, "Conferma" and
/// "Annulla" only close it.
class TFVeskViewDElencoContratto : public TfdlgBase {
    Q_OBJECT
public:
    TFVeskViewDElencoContratto(const QString& titolo, const FieldSet& colonne,
                               QList<QVariantMap> righe, QObject* parent = nullptr);

    const FieldSet* rowFields() const override { return &m_colonne; }
    int rowCount() const override { return static_cast<int>(m_righe.size()); }
    QVariant rowValue(int row, const QString& field) const override;
    Stato rowStato(int) const override { return Stato::Loaded; }
    const QList<QVariantMap>& righe() const { return m_righe; }

    /// "Valori": the contract's periods of `Durata` units from its start until the last row's
    /// end; for each, the latest end (`AData`) and the sum of `ControValoreNN` of the rows
    /// starting in it. A contract without duration is one period.
    static std::unique_ptr<TFVeskViewDElencoContratto> valori(const ContrattiT& testa,
                                                              const QList<ContrattiR>& righe,
                                                              int decimali);
    /// The allowances (`FlCopie` not 0): allowed copies or hours, used (`QtaCopieUt`,
    /// `ValCopieUt`) and what is left.
    static std::unique_ptr<TFVeskViewDElencoContratto> monte(const QList<ContrattiR>& righe,
                                                             int decimali);
    /// The renewals of row `kContrattiR`: the rows it renewed (`KRigaRinnovo` backwards) and
    /// the rows that renewed it, oldest first, with their renewal marks.
    static std::unique_ptr<TFVeskViewDElencoContratto> storico(int kContrattiR,
                                                               const QList<ContrattiR>& righe,
                                                               int decimali);
    /// The stored rows in their order (`NumOrdine`) with the document each was invoiced by.
    static std::unique_ptr<TFVeskViewDElencoContratto> righeOrdinate(
        const QList<ContrattiR>& righe, int decimali);

private:
    FieldSet m_colonne;
    QList<QVariantMap> m_righe;
};

} // namespace arv
