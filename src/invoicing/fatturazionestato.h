#pragma once

// The working state of a contract invoicing run, shared by the files of the engine.

#include "core/configurazione.h"
#include "documentorecord.h"
#include "fatturazionecontratti.h"
#include "host/masters/currencies.h"
#include "host/masters/payments.h"
#include "host/masters/rowtypes.h"
#include "host/masters/traduzioni.h"
#include "host/sales/totalidocumento.h"
#include "platform/sqlquery.h"

#include <QHash>
#include <QSet>

#include <memory>
#include <optional>

namespace arv {

/// What lives for the whole run: parameters, tables, prepared statements and look-ups.
struct TFVeskDMFatturazioneContratti::Stato {
    ParametriFatturazione p;
    bool provvisoria = false;
    TRVESK_ConfigurazioneModulo cfg;
    std::unique_ptr<ColonneDocumento> colTeste, colRighe;
    std::unique_ptr<InserimentoDocumento> insTeste, insRighe;
    QString tabDettagli, tabTotali;
    QHash<QString, std::shared_ptr<SqlQuery>> preparate;
    /// The due rows' statement of each set size, with its placeholders: built once per run.
    struct LetturaRighe {
        SqlQuery* query = nullptr;
        QStringList segni;
    };
    QHash<int, LetturaRighe> letturaRighe;
    QHash<QString, std::optional<MasterRecord>> clienti, causali, articoli, destinazioni, agenti;
    QHash<int, std::optional<TipoRigoInfo>> tipiRigo;
    QHash<QString, std::optional<TipiContratto>> tipiContratto;
    QHash<QString, QString> iva;
    QHash<QString, DecimaliDivisa> decimali;
    QHash<QString, Decimal> cambi;
    QHash<QString, std::optional<Pagamento>> pagamenti;
    QHash<QString, QString> descrizioniIstat;         ///< "table|date" -> index description
    QHash<QString, std::optional<int>> tipiIstat;     ///< causal -> valued type of the adjustment
    std::unique_ptr<RegistroIva> registro;
    std::unique_ptr<NumerazioneProvvisoria> provvisori;
    std::unique_ptr<TotaliDocumento> totali;
    int tipoRigoDescr = 2;
    int separatore = 0;   ///< host sales setting: an empty row between documents
    int agentiRiga = 0;   ///< host sales setting: agents kept per row
    int competenza = 2;   ///< host sales setting: 0 none, 1 the head's, 2 the row's dates
    int scontiTesta = 2;  ///< head discounts the host manages
    int noteFisse = 0;    ///< host sales setting: the article's notes travel on the rows
    std::unique_ptr<Traduzioni> traduzioni; ///< the articles' texts in the customers' languages
    QSet<int> listaContratti;    ///< contracts whose heading is written (ListaContratti)
    QSet<QString> rifCliDest;    ///< destination blocks written (RifCliDest)
    QString pausaFile;           ///< test hook: a file made inside a group, then a pause
    int gruppiFatti = 0;
    bool lettere = false; ///< the host keeps declarations of intent
    bool tempi = false;   ///< ARV_FATTURAZIONE_TEMPI: phase times on stderr
    qint64 nsContratti = 0, nsTotali = 0;
    /// For each field of the contract head / row, the same-named column of the invoice head /
    /// row (-1: none), looked up once for the run.
    QVector<int> copiaTeste, copiaRighe;
};

/// Stops the customer group: its text goes to the error pane in bold, the detail below it.
struct GruppoInterrotto {
    explicit GruppoInterrotto(QString t, QString d = {}) : testo(std::move(t)), dettaglio(std::move(d)) {}
    QString testo;
    QString dettaglio;
};

/// An index adjustment collected for one contract on one invoice (cdsTotAdeguamento).
struct Adeguamento {
    std::optional<RecordDocumento> intestazione; ///< the heading row, written at the end
    Decimal ImportoIstat, ImportoIstatN;           ///< increases: row level, net of head discounts
    Decimal ControvaloreIstat, ControvaloreIstatN;
    QDate DataInizioComp, DataFineComp;
};

/// Whether a due contract row bills something: a row with a value whose type is not carried
/// must not be marked invoiced.
inline bool conValore(const ContrattiR& r) {
    return !r.Prezzo.isZero() || !r.ControValoreLFat.isZero() || !r.ControValoreNFat.isZero() ||
           !r.ControValoreNNFat.isZero() || !r.ImportoIstat.isZero();
}

/// What lives for one customer group, and the invoice being filled.
struct TFVeskDMFatturazioneContratti::Gruppo {
    QList<int> listaFatture;     ///< invoices touched (ListaFatture)
    QStringList nuove;           ///< new invoices, "Anno#Serie#Numero"
    QList<QPair<QString, QString>> listaConti; ///< customers (type, code) whose balances change
    std::optional<RecordDocumento> testa; ///< the current invoice head
    int conta = 0;               ///< the last NumOrdine given
    int ultimoRigo = 0;          ///< the last row written into the current invoice by this call
    QString rifFattura, rifContratto, validita;
    std::optional<MasterRecord> cliente, clienteFatt, causale;
    int tipoRaggrupp = 0;
    bool destinazioneAmm = false;
    int tipoReg = 1, tipoDoc = 1, serieReg = 0;
    int decPrezzo = 4, decValore = 2;
    /// What the totals engine needs of the invoices this group created, kept as they are
    /// written; invoices written before the group are read back.
    QHash<int, TestaTotali> testeTot;
    QHash<int, QList<RigaTotali>> righeTot;
};

} // namespace arv
