#pragma once

#include "platform/decimal.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <memory>
#include <optional>

namespace arv {

class ConfigStore;
class Db;
class Masters;

/// Document kinds the totals engine serves, with their tables (TOTDOCS kinds: 0 the
/// module's interventions, 1 sales invoices; 2 delivery notes and 4 offers as the host's own).
struct TabelleTotali {
    int FlTipoDocumento = 0;
    QString testa;          ///< head table
    QString chiave;         ///< the head's counter, also the totals' and rows' link
    QString righe;          ///< rows table
    QString condizioneRighe; ///< fixed condition on the rows (no values), may be empty
    QString totali;         ///< totals records table
    QString contoRicavo;    ///< the rows' revenue account column
    QString clienteTp, cliente; ///< the head's account columns
    QString dataRiserva;    ///< head date used for the rate when DataDocumento is empty
    int tipoDocumentoRighe = 0; ///< document kind of the row types (TRGetTipoRigo)
    bool competenza = false;    ///< rows carry DataInizioComp / DataFineComp
    bool speseTestata = false;  ///< head carries Acconto / Abbuono and the totals columns
};
/// The tables of a kind; nullptr for a kind the engine does not know.
const TabelleTotali* tabelleTotali(int flTipoDocumento);

/// The head values the engine reads.
struct TestaTotali {
    int FlTipoDocumento = 1;
    int KDoc = 0;
    QString IdClienteTp, IdCliente;
    QString IdDivisa;
    Decimal Cambio;           ///< the head's rate; 0 asks for the rate of the day
    QDate DataDocumento;      ///< may be empty (an intervention not yet invoiced)
    QDate DataRiserva;        ///< the document's own date, used when DataDocumento is empty
    QString IdPagamento;
    std::array<Decimal, 6> Sconti{}; ///< Sconto1..Sconto5 and ScontoPagamento
    Decimal Acconto, Abbuono;
    /// Expenses charged on the head: transport, packing, miscellaneous and collection costs.
    Decimal SpeseTrasporto, SpeseImballo, SpeseVarie, SpeseIncasso;
    QString IdCausaleCont;
};

/// One row as the engine needs it.
struct RigaTotali {
    int TipoRigo = 0;
    QString IdProdotto;
    QString IdIva;
    QString IdConto;     ///< revenue account; empty books it on "IdRicavoForfait"
    QString IdContoCCR;  ///< cost centre
    Decimal ImportoNetto;
    Decimal ImportoNN;
    QDate DataInizio, DataFine; ///< competence period (invoices)
};

/// One record of the totals table (key: document, TipoRecord, Progressivo).
struct RecordTotali {
    QString TipoRecord;
    int Progressivo = 1;
    QString Codice;
    std::array<Decimal, 3> Importo{};
    std::array<Decimal, 3> Controvalore{};
    QDate Data;
    int NumRata = 0;
    QDate DataInizio, DataFine;
    /// The record is removed rather than written (an expense that is zero).
    bool eliminaSeZero = false;
    /// Not a record: every record of the type from Progressivo on is removed.
    bool eliminaDa = false;
};

/// A VAT entry of the summary.
struct IvaTotali {
    QString IdIva;
    Decimal Aliquota;
    int FlOmaggio = 0;
    Decimal Imponibile, ImportoIva, Omaggio, ImpOmaggi, ImportoNoSCT;
    Decimal CVImponibile, CVIva, CVOmaggi;
};

/// A revenue entry (account and competence period).
struct RicavoTotali {
    QString Conto;
    QDate DataInizio, DataFine;
    Decimal Importo, ImportoNoSCT, CValore;
};

/// A cost-centre entry of a revenue account.
struct CommessaTotali {
    QString IdConto;
    QDate DataInizio, DataFine;
    QString IdContoCCR;
    Decimal Importo, CValore;
};

/// An instalment of the document.
struct RataTotali {
    QString IdTipoMovimento;
    QDate DataScad;
    Decimal Rata, CVRata;
};

/// Everything one computation gives: the totals, the entries and the records to write.
struct RisultatoTotali {
    Decimal TotaleMerce, TotaleMerceNoSCT, TotaleProdotti, TotaleNoProdotti;
    Decimal TotaleProdottiNoSCT, TotaleNoProdottiNoSCT, TotaleOmaggi, TotaleCessioni;
    std::array<Decimal, 6> ImpNetto{};
    Decimal TotaleImponibile, TotaleImponibileNoSCT, TotaleIva, TotaleIvaOmaggi, TotaleDocumento;
    Decimal CVTotaleImponibile, CVTotaleIva, CVTotaleIvaOmaggi, CVTotaleDocumento;
    Decimal TotaleRicavi, TotaleAcconti, TotaleAbbuoni;
    /// The head's expenses as billed: transport (SPT), packing (SPI), miscellaneous and
    /// collection costs together (SPV); each on its fixed account, taxed with the main VAT code.
    std::array<Decimal, 3> Spese{};
    std::array<QString, 3> ContiSpese{};
    Decimal TotaleSpese;
    Decimal Cambio{1};
    bool MovimentoInDivisa = false;
    int DecDivisa = 2, DecLire = 2;
    QList<IvaTotali> Iva;
    QList<RicavoTotali> Ricavi;
    QList<CommessaTotali> Commesse;
    QList<RataTotali> Rate;
    QList<RecordTotali> Records;

    /// The one-record summary shown by a document window, by field name (TotMerceLordo,
    /// TotDocumento, IdIva01 / Imponibile01 / Iva01 .. 10, CVLImponibile, ...).
    QHash<QString, QVariant> riepilogo() const;
};

/// The totals records of a computation in the order they are written: TVD, TML, TMN, TMF, TPA,
/// the expenses SPT, SPI, SPV (removed while zero) and SPE (always removed), TDN and one SCN per instalment, TII,
/// TIC, TIP, TAA (removed while zero), TDC, one IVA per VAT code, one PNC per revenue entry,
/// PRV and one COM per cost-centre entry; each list followed by the removal of the rest.
QList<RecordTotali> recordsTotali(const TestaTotali& testa, const RisultatoTotali& r);

/// The document totals engine: groups a document's rows by VAT code and revenue account,
/// applies the head discounts, computes VAT, the document total, the instalments and the
/// counter-values in the accounting currency, and rewrites the document's totals records.
///
/// Containers grow with the document: there is no limit of rows, VAT codes or accounts.
class TotaliDocumento {
public:
    TotaliDocumento(Masters& masters, const ConfigStore& config);

    /// Computes the totals of a head and its rows. Throws UserError with the text to show
    /// (an unknown row type or VAT code, a currency without rate); nothing is written. A payment
    /// that is not found is reported as a warning and the document gets one "RD" instalment.
    RisultatoTotali calcola(const TestaTotali& testa, const QList<RigaTotali>& righe);

    /// Reads a document of a kind from its tables.
    std::pair<TestaTotali, QList<RigaTotali>> leggi(int flTipoDocumento, int kDoc);

    /// Writes the records of a computation for the document, each only when it differs from
    /// the stored one, and removes those no longer due; host documents also get their totals
    /// on the head. Runs in the open transaction (its own otherwise). Returns the statements
    /// that changed something (0 for an unchanged document).
    int registra(int flTipoDocumento, int kDoc, const RisultatoTotali& r);

    /// TOTDOCS_Calcola: reads, computes and (unless `tipoOperazione` is 2, a delete) writes
    /// the totals of a document. False when anything failed: the message was shown through
    /// KMessage and nothing was written; the caller rolls its transaction back.
    bool TOTDOCS_Calcola(int flTipoDocumento, int kDoc, int tipoOperazione = 1);

    /// Statements written by the last registra().
    int scritture() const { return m_scritture; }

    /// Keeps the masters' look-ups (currency decimals and kind, fixed accounts, settings,
    /// payments, row types, VAT codes) from one computation to the next: a batch run computes
    /// thousands of documents while the masters stay as they are. Off by default.
    void setRicordaAnagrafiche(bool on);

private:
    struct Ricordo;
    Masters& m_masters;
    const ConfigStore& m_config;
    int m_scritture = 0;
    std::shared_ptr<Ricordo> m_ricordo;
};

} // namespace arv
