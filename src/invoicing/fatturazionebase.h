#pragma once

#include "core/definizioni.h"
#include "documentorecord.h"

#include <QDate>
#include <QHash>
#include <QString>

namespace arv {

class Db;
class Masters;

/// What contract and intervention invoicing share: payment kinds, quantity details of the
/// invoice rows and the exemption of an invoice head. One per run; look-ups are kept for the run.
class TFVeskDMFatturazioneContrattiInterventi {
public:
    TFVeskDMFatturazioneContrattiInterventi(Db& db, Masters& masters);
    virtual ~TFVeskDMFatturazioneContrattiInterventi() = default;

    /// True when the payment exists and its movement type is `tipoPagamento` ("CO" cash, "BO"
    /// transfer, "RB" bank receipt); false for empty arguments.
    virtual bool CheckPagamento(const QString& idPagamento, const QString& tipoPagamento);

    /// The quantity detail of an invoice row whose article is kept by lots, variants or groups:
    /// one record in `tabellaDettagli` (DettQtaDoc, or its provisional twin) naming the head and
    /// the row. A failure leaves no detail and does not stop the invoice.
    virtual void GenerazioneDettaglioRiga(int flTipoDoc, int kTesta, const QString& tabellaDettagli,
                                          const RecordDocumento& riga);

    /// The exemption of a head being written: for kinds other than intervention invoices, unless
    /// `ctrlDa` is 2 or the head already has a letter, the customer's declaration of intent valid
    /// at `data` gives `KLettera`, `FlSpeseBolliEse` and `IdEsenzione`. Then a causal with its own
    /// VAT code (`ivaCausale`) wins: no letter, that exemption.
    virtual void AssegnaLetteraIntentoEsenzione(TNVESK_TipoDoc tipo, const QString& idContoTp,
                                                int ctrlDa, RecordDocumento& testa,
                                                const QDate& data, const QString& idConto,
                                                const QString& ivaCausale);

protected:
    Db& m_db;
    Masters& m_masters;

private:
    QHash<QString, QString> m_tipiPagamento; ///< payment -> movement type ("" when unknown)
    QHash<QString, bool> m_dettaglio;        ///< article -> kept by lot, variant or group
};

} // namespace arv
