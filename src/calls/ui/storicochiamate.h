#pragma once

#include "host/window/dialogcontroller.h"
#include "host/window/editingcopy.h"
#include "platform/db.h"

#include <QDate>

namespace arv {

/// "Stor.Chiamate": the calls of an account (and destination, when not 0) in the period of
/// `FlStorico` (0 the working year, 1 all, 2 from the year before), newest first; the selected
/// call's movements and interventions are shown beside it (`_Dettaglio`); "Conferma" (a double
/// click) opens the selected call.
class TFVeskViewDStoricoChiamate : public TfdlgBase {
    Q_OBJECT
public:
    TFVeskViewDStoricoChiamate(QString idContoTp, QString idConto, int idDestinazione,
                               QDate oggi, QObject* parent = nullptr);

    /// Reads the list again for the period chosen.
    void aggiorna();
    /// Another account (the call shown in the window changed): its calls.
    void impostaConto(const QString& idContoTp, const QString& idConto, int idDestinazione);
    int scelta() const { return m_scelta; }

    const FieldSet* rowFields() const override { return &m_righe.fields(); }
    int rowCount() const override { return m_righe.count(); }
    QVariant rowValue(int row, const QString& field) const override;
    int currentRow() const override { return m_corrente; }
    bool selectRow(int row) override;

protected:
    void onValueChanged(const FieldDef& field) override;
    void conferma() override;

private:
    void dettaglio();

    QString m_idContoTp;
    QString m_idConto;
    int m_idDestinazione;
    QDate m_oggi;
    EditingCopy m_righe;
    int m_corrente = -1;
    int m_scelta = 0;
};

/// "Elenco Movimenti Collegati": the movements of a call, read-only, oldest first.
class TFVeskViewDMovimentiChiamata : public TfdlgBase {
    Q_OBJECT
public:
    explicit TFVeskViewDMovimentiChiamata(int kChiamateT, QObject* parent = nullptr);

    const FieldSet* rowFields() const override { return &m_righe.fields(); }
    int rowCount() const override { return m_righe.count(); }
    QVariant rowValue(int row, const QString& field) const override;
    int currentRow() const override { return m_corrente; }
    bool selectRow(int row) override;

private:
    EditingCopy m_righe;
    int m_corrente = -1;
};

/// The movements and the interventions of a call as lines of text.
QString dettaglioChiamata(Db& db, int kChiamateT);

} // namespace arv
