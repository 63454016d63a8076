/*
 * Declares the record types that mirror the contract tables. Each struct holds one table row with
 * members named after its columns, gives its table name in kTable and exposes its column-to-member
 * binding through a static fields(). Heads, rows, row schedules with their generated dates, meter
 * readings and the lookup tables are separate structs. They are linked only through key members
 * such as KContrattiT, KContrattiR and GUID, and the repository reads and writes them through
 * recordsql.
 */
#pragma once

#include "core/trecord.h"
#include "platform/decimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <array>

namespace arv {

/// Units of a contract's duration (`FlGi_Me_An`).
enum class UnitaDurata { Giorni = 0, Mesi = 1, Anni = 2 };

/// Rental kinds of a contract row (`FlNoleggio`).
namespace noleggio {
// Values stored in a row's FlNoleggio. kNessuno, zero, matches that member's default.
inline constexpr int kNessuno = 0;
inline constexpr int kGiorniSolari = 1;
inline constexpr int kGiorniLavorativi = 2;
inline constexpr int kPrezzoGiornaliero = 3;
} // namespace noleggio

/// Contract head (PAST_ContrattiT). Fields are named as the table's columns; numbers that are
/// money, prices or percentages are Decimal, dates QDate.
struct ContrattiT {
    static constexpr auto kTable = "PAST_ContrattiT";

    // Key of the head. It is zero until the repository's insert stores the generated value.
    int KContrattiT = 0;
    int Anno = 0;
    int Serie = 0;
    // Text, not a number. It is unique only together with Anno and Serie, and ultimoNumero orders
    // it by length and then as text.
    QString IdContratto;
    QString DsContratto;
    QString DsContrattoAgg;
    QString IdContoTp;
    QString IdConto;
    QString IdTipoContratto;
    QDate Data;
    QDate DataStipula;
    int FlTipoDest = 0;
    int IdDestinazione = 0;
    int IdDestinazioneAmm = 0;
    QString DatiDestinazione;
    QString IdClienteFattTp;
    QString IdClienteFatt;
    QString IdPagamento;
    int IdBanca = 0;
    int IdAgenzia = 0;
    QString IdDivisa;
    QString IdListino;
    Decimal Sconto1;
    Decimal Sconto2;
    Decimal Sconto3;
    Decimal Sconto4;
    Decimal Sconto5;
    Decimal ScontoPagamento;
    int FlGi_Me_An = 0;
    int Durata = 0;
    QDate DataScadenza;
    QString IdTbRicPrezzo;
    int FlDisdire = 0;
    int NumGiorniAntiDisdire = 0;
    // impostaDataInvioDisdetta writes this column on its own, leaving the rest of the head
    // untouched.
    QDate DataInvioDisdetta;
    int FlSospeso = 0;
    int FlAnnullato = 0;
    int FlAnnullatoCliente = 0;
    QDate DataAnnullamento;
    QString NoteAnnullamento;
    QString Note;
    QString ConsegnaMerce;
    QString IdEsclusione;
    int KLettera = 0;
    QString IdContoBonifici;
    QString IdCatContratto;
    QString IdProgetto;
    int FlRicevuto = 0;
    int FlPredisposto = 0;
    Decimal CostoContratto;
    Decimal CostoContrattoInt;
    Decimal CostoAltri;
    int FlLibero1 = 0;
    int FlLibero2 = 0;
    QString IdCausaleFat;
    QString IdAgente1;
    QString IdAgente2;
    QString ProtocolloContratto;
    QString IdTecnico;
    QString NAMIdRiferimento;

    /// The five cascade discounts in order.
    std::array<Decimal, 5> sconti() const { return {Sconto1, Sconto2, Sconto3, Sconto4, Sconto5}; }
    static const RecordFields<ContrattiT>& fields();
};

/// Contract row (PAST_ContrattiR), with the calculated display fields ("_" names) the rows grid
/// shows in display-only mode; those are never written.
struct ContrattiR {
    static constexpr auto kTable = "PAST_ContrattiR";

    // Key of the row. It is zero until inserisciRiga stores the generated one.
    int KContrattiR = 0;
    int KContrattiT = 0;
    // A head's rows are listed by NumOrdine, then by key. maxNumOrdine gives 0 for a head with no
    // rows.
    int NumOrdine = 0;
    QString IdContoTp;
    QString IdConto;
    int IdDestinazione = 0;
    int TipoRigo = 0;
    int AnnoCompetenza = 0;
    QDate DaData;
    QDate AData;
    QString IdProdotto;
    QString DsCodProdotto;
    QString Descrizione;
    QString Note01;
    QString Note02;
    QString IdUm;
    Decimal Quantita;
    QString IdDivisa;
    QDate DataCambio;
    Decimal Cambio;
    Decimal Prezzo;
    Decimal Sconto1;
    Decimal Sconto2;
    Decimal Sconto3;
    Decimal Sconto4;
    Decimal Sconto5;
    Decimal ImportoLordo;
    Decimal ImportoNetto;
    Decimal ImportoNN;
    Decimal ControValoreL;
    Decimal ControValoreN;
    Decimal ControValoreNN;
    Decimal ControValoreLFat;
    Decimal ControValoreNFat;
    Decimal ControValoreNNFat;
    QString IdIva;
    QString IdTipoRicavo;
    QString IdContoRicavoTp;
    QString IdContoRicavo;
    QString IdContoCCR;
    QString IdVoceCR;
    QString IdAgente1;
    QString IdAgente2;
    QString IdProgetto;
    QString IdCommessa;
    int Periodi = 0;
    int FlFrazionata = 0;
    // idRigaFrazionataUsato checks this value only among the rows of one head.
    QString IdRigaFrazionata;
    int NrRataFrazionata = 0;
    int DaRiga = 0;
    int FlRinnovoAutomatico = 0;
    // riapriRigaRinnovata sets this back to 0 for a single row.
    int FlRigaRicalcolata = 0;
    int KRigaRinnovo = 0;
    QDate DataRinnovo;
    int FlAdeguamento = 0;
    int FlRigaAdeguamento = 0;
    Decimal PrezzoIstat;
    Decimal ImportoIstat;
    Decimal ImportoIstatN;
    Decimal ControValoreIstat;
    Decimal ControValoreIstatN;
    int Mese = 0;
    int Anno = 0;
    // A row counts as still to invoice when this is 0 and KTestaDoc is 0, the condition
    // condizioneDaFatturare builds.
    int FlDaFatturare = 0;
    // righeFatturate takes values above 0, and rigaFatturata checks only 1 against FattureCliRighe
    // through KTestaDoc and KRigoDoc. azzeraFatturazione and ripristinaRigheFattureEliminate set
    // -1 and zero the document keys.
    int FlTipoDoc = 0;
    int KTestaDoc = 0;
    int KRigoDoc = 0;
    int Serie = 0;
    int Numero = 0;
    QDate DataDocumento;
    int FlCopie = 0;
    Decimal QtaCopieUt;
    Decimal ValCopieUt;
    Decimal QtaMonteOre;
    Decimal FattConvProd;
    int ContatoreBN_P = 0;
    int ContatoreBN_A = 0;
    QDate ContatoreBN_PD;
    QDate ContatoreBN_AD;
    int ContatoreCO_P = 0;
    int ContatoreCO_A = 0;
    QDate ContatoreCO_PD;
    QDate ContatoreCO_AD;
    QDate DataUltVF;
    QDate DataUltVF_p;
    int AzzeramCRF_P = 0;
    int AzzeramCRF_A = 0;
    QString MatricolaProduttore;
    QString CodInterno;
    int FlNoleggio = 0;
    QDate DataDisdNoleggio;
    int FlNoleggioRic = 0;
    int IdTipoContatore = 0;
    Decimal PrezzoContatore;
    int IdSchema = 0;
    int FlStatoTrf = 0;
    int kTrasferimento = 0;
    int kPostIN = 0;

    // Display-only fields.
    Decimal _ImportoLordo;
    Decimal _ImportoNetto;
    Decimal _ControValNN;
    Decimal _ControValoreNFat;
    Decimal _ControValoreNNFat;

    // Same order as the head's sconti(), with Sconto1 first, and also returned as copies.
    std::array<Decimal, 5> sconti() const { return {Sconto1, Sconto2, Sconto3, Sconto4, Sconto5}; }
    static const RecordFields<ContrattiR>& fields();
};

/// Maintenance schedule of a contract row (PAST_ContrattiRSchema), keyed by `GUID`.
struct ContrattiRSchema {
    static constexpr auto kTable = "PAST_ContrattiRSchema";

    // Text key used by updates and deletes. It is also the link that the schedule's generated
    // dates carry.
    QString GUID;
    int KContrattiR = 0;
    int KContrattiT = 0;
    int NumOrdine = 0;
    int KSchemaR = 0;
    QString IdTipoIntervento;
    int FlTipoDataIniziale = 0;
    // Text here, unlike the int FlGi_Me_An of heads and contract types.
    QString FlGi_Me_An;
    int GGInizio = 0;
    int MMInizio = 0;
    int Ritardo = 0;
    QDate DataInizio;
    QDate DataPrimo;
    QString IdTecnico;
    int NrInterventi = 0;
    int Periodicita = 0;
    QString FlTipoPeriodicita;
    int GGFine = 0;
    int MMFine = 0;
    int FlTipoDataFinale = 0;

    static const RecordFields<ContrattiRSchema>& fields();
};

/// A generated intervention date of a schedule (PAST_ContrattiRSchemaD), keyed by `GUIDD`.
struct ContrattiRSchemaD {
    static constexpr auto kTable = "PAST_ContrattiRSchemaD";

    QString GUIDD;
    QString GUID;
    // May be unset on dates written before the row key was copied onto them, so row deletion also
    // matches dates by GUID.
    int KContrattiR = 0;
    QDate DataIntervento;
    QString IdTecnico;
    int KInterventiT = 0;
    QDate DataGenerazione;
    int IdOperatore = 0;
    // Shown beside the date, never written: the technician's name and, once generated, the
    // intervention's dates, number and done flag.
    QString _DsTecnico;
    QDate _DataInter;
    QDate _Data;
    int _IdIntervento = 0;
    int _FlFatto = 0;

    static const RecordFields<ContrattiRSchemaD>& fields();
};

/// A meter reading of a contract row (PAST_ContrattiRConta).
struct ContrattiRConta {
    static constexpr auto kTable = "PAST_ContrattiRConta";

    // Key that inserisciLettura fills from the insert.
    int KContrattiD = 0;
    int KContrattiR = 0;
    QDate Data;
    Decimal QuantitaRilevata;
    Decimal QuantitaDaFatturare;
    QString IdTecnico;
    int KInterventiT = 0;
    int FlNoIntervento = 0;

    static const RecordFields<ContrattiRConta>& fields();
};

/// Contract type (PAST_TipiContratto).
struct TipiContratto {
    static constexpr auto kTable = "PAST_TipiContratto";

    QString IdTipoContratto;
    QString DsTipoContratto;
    int SerieContratti = 0;
    int Durata = 0;
    int FlGi_Me_An = 0;
    int FlDisdire = 0;
    int NumGiorniAntiDisdire = 0;
    int FlRinnovoAutomatico = 0;
    int FlAdeguamento = 0;
    QString IdTipoIntervento;
    QString IdModello;
    QString IdModelloDis;
    int FlNoleggio = 0;
    QString IdContoRicavo;
    QString StampaContratto;
    QString NoteFattura;
    int FlRiportaNoteFT = 0;
    int FlUtilizzo = 0;

    static const RecordFields<TipiContratto>& fields();
};

/// Contract category (PAST_CatContratti).
struct CatContratti {
    static constexpr auto kTable = "PAST_CatContratti";

    QString IdCatContratto;
    QString DsCatContratto;
    int FlUtilizzo = 0;
    int kTrasferimento = 0;
    int kPostIN = 0;

    static const RecordFields<CatContratti>& fields();
};

/// Price-index table (PAST_IndRicPrezziT).
struct IndRicPrezziT {
    static constexpr auto kTable = "PAST_IndRicPrezziT";

    QString IdTbRicPrezzo;
    QString DsTbRicPrezzo;
    QString TipoIndice;
    int kPostIN = 0;
    int FlUtilizzo = 0;

    static const RecordFields<IndRicPrezziT>& fields();
};

/// A value of a price-index table (PAST_IndRicPrezziR): the percentage in force from a date.
struct IndRicPrezziR {
    static constexpr auto kTable = "PAST_IndRicPrezziR";

    QString IdTbRicPrezzo;
    int ContaRighe = 0;
    QDate DataValidita;
    Decimal ValoreIndice;
    QString Descrizione;

    static const RecordFields<IndRicPrezziR>& fields();
};

/// Meter counter type (PAST_TipoContatoriContr).
struct TipoContatoriContr {
    static constexpr auto kTable = "PAST_TipoContatoriContr";

    int IdTipoContatore = 0;
    QString DsTipoContatore;
    int FlTipoContatore = 0;

    static const RecordFields<TipoContatoriContr>& fields();
};

/// Who read and confirmed a contract (PAST_UtentiContratto).
struct UtentiContratto {
    static constexpr auto kTable = "PAST_UtentiContratto";

    // Together with IdOperatore, picks out the one confirmation that salvaLetturaUtente updates or
    // inserts.
    int KContrattiT = 0;
    int IdOperatore = 0;
    int FlLetturaContratto = 0;
    // Date and time of the confirmation. The head's own dates carry no time.
    QDateTime DataLetturaContratto;

    static const RecordFields<UtentiContratto>& fields();
};

} // namespace arv
