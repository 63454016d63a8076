#pragma once

#include "host/window/dialogcontroller.h"

#include <QSet>
#include <QStringList>

namespace arv {

class TFVeskViewContratti;

/// The options of a copy of rows, remembered per user in "CFGCopiaRigheContratti.ini": which
/// groups of columns are copied, which rows are left out, and the columns (upper-case names,
/// section [Escludi], key Campi) never copied.
struct OpzioniCopiaRighe {
    bool copiaPrezzi = true;    ///< price, discounts, counter price; else the contract's list
    bool copiaQuantita = true;  ///< quantity and hours; else 1
    bool copiaNote = true;      ///< the row notes
    bool copiaMatricole = true; ///< serial numbers
    bool escludiScadute = true;   ///< rows ended (or installations retired) before today
    bool escludiFrazionate = true; ///< instalments of a split: a copy would be a loose piece
    bool escludiPresenti = false;  ///< the same article and serial already in the contract
    QSet<QString> campiEsclusi;

    /// The file of the user `idUtente` under the company folder.
    static QString percorso(int idUtente);
    /// The options of `file`; the defaults when it is missing.
    static OpzioniCopiaRighe leggi(const QString& file);
    /// Writes the options; a file that cannot be written is told, the copy goes on.
    void scrivi(const QString& file) const;
};

/// What the two copies share: the options as fields, the source rows with a tick each, and
/// "Conferma", which appends the ticked rows the skip rules let through to the contract as new
/// rows (new dates, the article read again) and remembers the options.
class TFVeskViewDCopiaRighe : public TfdlgBase {
    Q_OBJECT
public:
    const FieldSet* rowFields() const override { return &m_righe.fields(); }
    int rowCount() const override { return m_righe.count(); }
    QVariant rowValue(int row, const QString& field) const override;
    int currentRow() const override { return m_corrente; }
    bool selectRow(int row) override;
    bool rowsEditable() const override { return true; }
    bool isRowReadOnly(const QString& field) const override;
    /// Only the tick ("FlSeleziona") is typed.
    void setRowValue(const QString& field, const QVariant& value) override;
    void appendRow() override {}
    void deleteRow() override {}

    OpzioniCopiaRighe opzioni() const;
    /// Rows appended by the last "Conferma" and the reasons of those left out.
    int copiate() const { return m_copiate; }
    const QStringList& escluse() const { return m_escluse; }

protected:
    TFVeskViewDCopiaRighe(TFVeskViewContratti& finestra, FieldSet campi, FieldSet colonne,
                          QObject* parent);
    /// Shows `sorgenti` (the source rows as contract row values), nothing ticked.
    void mostra(const QList<QVariantMap>& sorgenti, const QList<QVariantMap>& colonne);
    /// Why a source row is left out, empty when it is copied.
    virtual QString motivoEsclusione(const QVariantMap& sorgente,
                                     const OpzioniCopiaRighe& o) const;
    void conferma() override;

    TFVeskViewContratti& m_finestra;

private:
    EditingCopy m_righe;
    QList<QVariantMap> m_sorgenti;
    int m_corrente = -1;
    int m_copiate = 0;
    QStringList m_escluse;
};

/// Copy of rows from another contract: the contract by year, series and number ("Cerca
/// Contratto" searches it), "Mostra righe" lists its rows.
class TFVeskViewDCopiaRigheContratto : public TFVeskViewDCopiaRighe {
    Q_OBJECT
public:
    explicit TFVeskViewDCopiaRigheContratto(TFVeskViewContratti& finestra,
                                            QObject* parent = nullptr);
    /// Lists the rows of the contract typed; "Nessun contratto trovato !" or "Nessuna riga
    /// presente per il contratto selezionato" when there is nothing.
    void mostraRighe();
    /// Lists the rows of the contract `kContrattiT`.
    void mostraContratto(int kContrattiT);

protected:
    QString motivoEsclusione(const QVariantMap& sorgente,
                             const OpzioniCopiaRighe& o) const override;
};

/// Copy of rows from the installations of the contract's customer (one installation when its
/// year and number are typed).
class TFVeskViewDCopiaRigheImpianti : public TFVeskViewDCopiaRighe {
    Q_OBJECT
public:
    explicit TFVeskViewDCopiaRigheImpianti(TFVeskViewContratti& finestra,
                                           QObject* parent = nullptr);
    void mostraRighe();

protected:
    QString motivoEsclusione(const QVariantMap& sorgente,
                             const OpzioniCopiaRighe& o) const override;
};

} // namespace arv
