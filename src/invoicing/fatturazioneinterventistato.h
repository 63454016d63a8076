#pragma once

// The working state of an intervention invoicing run, shared by the files of the engine.

#include "core/configurazione.h"
#include "documentorecord.h"
#include "fatturazioneinterventi.h"
#include "host/masters/currencies.h"
#include "host/masters/rowtypes.h"
#include "host/sales/registroiva.h"
#include "host/sales/totalidocumento.h"
#include "platform/sqlquery.h"
#include "scritturafatture.h"

#include <QHash>
#include <QSet>
#include <memory>
#include <optional>

namespace arv {

/// What lives for the whole run: parameters, tables, prepared statements and look-ups.
struct TFVeskDMFatturazioneInterventi::Stato {
    ParametriFatturazioneInterventi p;
    bool provvisoria = false;
    TRVESK_ConfigurazioneModulo cfg;
    std::unique_ptr<ColonneDocumento> colTeste, colRighe;
    std::unique_ptr<InserimentoDocumento> insTeste, insRighe;
    QString tabDettagli, tabTotali;
    TabelleFatture tabelle;
    QHash<QString, std::shared_ptr<SqlQuery>> preparate;
    QHash<QString, std::optional<MasterRecord>> clienti, causali, articoli, destinazioni, agenti;
    QHash<int, std::optional<TipoRigoInfo>> tipiRigo;
    QHash<QString, DecimaliDivisa> decimali;
    QHash<QString, std::optional<CambioDivisa>> cambi;
    std::unique_ptr<RegistroIva> registro;
    std::unique_ptr<NumerazioneProvvisoria> provvisori;
    QHash<QString, int> progressiviInizio; ///< provisional numbers from the first number asked
    std::unique_ptr<TotaliDocumento> totali;
    int tipoRigoDescr = 0, tipoRigoProdotto = 0;
    int separatore = 0; ///< host sales setting: an empty row between documents
    int agentiRiga = 0; ///< host sales setting: agents kept per row
    int competenza = 2; ///< host sales setting: 0 none, 1 the head's, 2 the document date
    int scontiTesta = 2, scontiRiga = 3, segno = -1;
    int decConto = 2;         ///< the accounting currency's amounts (number format 2)
    int tipoOrdFatt = 0;      ///< host sales setting FlTipoOrdFatt: order and grouping of the run
    int numFatturaInizio = 0; ///< the next number asked for ("Specifica primo numero fattura")
    QSet<QString> rifCliDest; ///< destination blocks written (RifCliDest)
    QString pausaFile;        ///< test hook: a file made inside a group, then a pause
    int gruppiFatti = 0;
    /// For each field of the intervention head / row, the same-named column of the invoice
    /// head / row (-1: none), looked up once for the run.
    QVector<int> copiaTeste, copiaRighe;
    /// Positions of the intervention head's and row's fields in the run's reads.
    QList<int> colonneTesta, colonneRighe;
};

/// What lives for one group, and the invoice being filled.
struct TFVeskDMFatturazioneInterventi::Gruppo {
    QList<int> listaFatture;                   ///< invoices touched (ListaFatture)
    QStringList nuove;                         ///< new invoices, "Anno#Serie#Numero"
    QList<QPair<QString, QString>> listaConti; ///< customers whose balances change
    std::optional<RecordDocumento> testa;      ///< the current invoice head
    int conta = 0;                             ///< the last NumOrdine given
    QString rifFattura, rifIntervento, rifChiamata;
    InterventiT intervento;                    ///< read again once reserved
    QHash<int, InterventiT> teste;             ///< the group's heads, read once reserved
    QHash<int, QList<InterventiR>> righeLette; ///< their billable rows, in invoice order
    QList<InterventiR> righe;                  ///< its billable rows
    std::optional<MasterRecord> cliente, clienteFatt, causale;
    int tipoRaggrupp = 0;
    bool destinazioneAmm = false;
    int tipoReg = 1, tipoDoc = 1, serieReg = 0;
    int decPrezzo = 2, decValore = 2;
    Decimal cambio{1};
    /// What the totals engine needs of the invoices this group created, kept as they are
    /// written (a merged row updates its entry); invoices written before are read back.
    QHash<int, TestaTotali> testeTot;
    QHash<int, QList<RigaTotali>> righeTot;
    QHash<int, int> posizioneRiga; ///< KFattCliR -> its entry in righeTot
    /// The grouping search last made in this group and the invoice its keys lead to.
    QString chiaveCercata, ultimaChiave;
    int ultimaFattura = 0;
};

/// Stops the group: its text goes to the error pane in bold, the detail below it.
struct InterventoInterrotto {
    explicit InterventoInterrotto(QString t, QString d = {})
        : testo(std::move(t)), dettaglio(std::move(d)) {}
    QString testo;
    QString dettaglio;
};

} // namespace arv
