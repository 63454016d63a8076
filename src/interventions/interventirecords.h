/*
 * Plain records for the intervention head, row, type, type default row and technician tables. Each
 * one names its table in `kTable` and lists its columns through `fields()`. Rows point to their
 * head through `KInterventiT`, and type rows point to their type through `KTipoInterventoT`.
 */
#pragma once

#include "core/trecord.h"
#include "platform/decimal.h"

#include <QDate>
#include <QString>

namespace arv {

/// The intervention tables as plain records, one field per column under the column's name; each
/// lists its fields for the record mapper and the statements of `recordsql.h`.

/// Intervention head. (PAST_InterventiT).
struct InterventiT {
    static constexpr auto kTable = "PAST_InterventiT";

    // A key of 0 marks a head that is not stored yet; the duplication sets it to 0 before
    // inserting.
    int KInterventiT = 0;
    QDate Data;
    int Anno = 0;
    // The document number within `Anno`. Heads are inserted under a unique (year, number) pair.
    int IdIntervento = 0;
    QString Ora;
    QString IdUtente;
    QString IdContoTp;
    QString IdConto;
    QString IdClienteTp;
    QString IdCliente;
    int FlTipoDest = 0;
    int IdDestinazione = 0;
    QString DatiDestinazione;
    int IdDestinazioneAmm = 0;
    QString IdClienteFattTp;
    QString IdClienteFatt;
    int IdContatto = 0;
    QString Referente;
    QString IdZona;
    QString IdAgente1;
    QString IdAgente2;
    QString IdPagamento;
    Decimal ScontoPagamento;
    int IdBanca = 0;
    int IdAgenzia = 0;
    QString IdContoBonifici;
    // A blank code stands for the accounting currency in both the amount decimals and the
    // counter-values.
    QString IdDivisa;
    QDate DataCambio;
    Decimal Cambio;
    QString IdListino;
    // Head discounts. Only the first `scontiTesta` of them, taken from the host settings, enter a
    // row's `ImportoNN`.
    Decimal Sconto1;
    Decimal Sconto2;
    Decimal Sconto3;
    Decimal Sconto4;
    Decimal Sconto5;
    QString IdEsenzione;
    int KLettera = 0;
    QString IdEsclusione;
    QString IdProgetto;
    QString NAMIdRiferimento;
    QString IdTecnico;
    QString IdTecnico2;
    // A value of 0 counts as one technician in `DurataTotale`.
    int NrTecnici = 0;
    QString IdTipoIntervento;
    QString IdTipoGuasto;
    QString DsTipoGuasto;
    QString NoteDifetto;
    QString Note;
    int FlConfCliente = 0;
    int FlFatto = 0;
    int FlDaFatturare = 0;
    int FlFatturaSospesa = 0;
    int FlOrigine = 0;
    int FlTipoIntervento = 0;
    int FlDaGenerazione = 0;
    int FlStatoRilev = 0;
    QString IdStatoImpInt;
    QDate DataPrev;
    QDate DataInter;
    // Start and end of the first time slot; the `Sec` pair is a second slot that is added to it.
    Decimal OraIni;
    Decimal OraFin;
    Decimal OraIniSec;
    Decimal OraFinSec;
    // Both durations are derived from the slots by `INT_calcolaDurataTesta`.
    Decimal Durata;
    Decimal DurataPausa;
    Decimal DurataTotale;
    Decimal DurataPre;
    // Travel hours and travel amount, filled by `VESK_DatiTrasferta`. Row categories 1, 2 and 4
    // read them.
    Decimal Trasferta;
    Decimal ValoreTrasferta;
    int IdChiamata = 0;
    int AnnoChiamata = 0;
    int KChiamateT = 0;
    int FlChiamataChiusa = 0;
    int KContrattiT = 0;
    int KImpiantiT = 0;
    QString GenDaImpianto;
    int GenDaRiga = 0;
    QString IdApparato;
    QString IdModello;
    QString DsAccessorio;
    QString DsMatricola;
    QString Documento;
    QString RifDocumento;
    QDate RifData;
    QString NumDocLav;
    QDate DataDocLav;
    int FlAllegati = 0;
    QDate DataAllegati;
    int FlBollino = 0;
    QString NumBollino;
    QString IdTesto;
    QString NumIntFatt;
    // The invoicing document fields. A copy resets all of them, with -1 as the type that stands
    // for none.
    int FlTipoDocumento = -1;
    int KTestaDoc = 0;
    int Numero = 0;
    int Serie = 0;
    QDate DataDocumento;
    int KMovMag = 0;
    // A value below 1 means the head has no stock movement. `GetProtMagazzino` sets it, and the
    // stock head and rows are keyed by it.
    int ProtMagazzino = 0;
    QString IdCausale;
    int IdLingua = 0;

    static const RecordFields<InterventiT>& fields();
};

/// Intervention row. (PAST_InterventiR).
struct InterventiR {
    static constexpr auto kTable = "PAST_InterventiR";

    int KInterventiR = 0;
    int KInterventiT = 0;
    int NumOrdine = 0;
    int ProgRiga = 0;
    int RifProgRiga = 0;
    QString IdContoTp;
    QString IdConto;
    int IdDestinazione = 0;
    // A value of 0 means no type yet. `GenerazioneInterventoR` fills it from the row's content,
    // and descriptive types move no stock.
    int TipoRigo = 0;
    // Categories 1 to 4 get an automatic quantity, and category 3 is the labour row used with
    // per-row technicians.
    int CatRiga = 0;
    QString IdProdotto;
    QString DsCodProdotto;
    QString Descrizione;
    QString Note01;
    QString Note02;
    QString NoteDT;
    QString NoteFT;
    QString IdUm;
    // A value of 0 or 1 is recomputed from the article's unit when the row is completed.
    Decimal FattConvProd;
    // The stock movement moves `Quantita` minus `QuantitaFatt`.
    Decimal Quantita;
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
    QString IdIva;
    QString IdTipoRicavo;
    QString IdContoRicavoTp;
    QString IdContoRicavo;
    QString IdProgetto;
    int FlProgetto = 0;
    QString IdContoCCR;
    QString IdVoceCR;
    QString IdCommessa;
    // A value of 0 means not assigned; the row is then given its technician's warehouse.
    int IdMagazzino = 0;
    QString MatricolaProduttore;
    QString CodInterno;
    QString IdTecnico;
    Decimal OraIni;
    Decimal OraFin;
    int KChiamateT = 0;
    int KChiamateR = 0;
    // The contract hour bundle the row draws on, set by `INT_AbbinamentoMonteContratto`.
    int KContrattiR = 0;
    int KImpiantiR = 0;
    int KInterventiRColl = 0;
    int IdSchema = 0;
    int FlManProg = 0;
    int FlCopie = 0;
    Decimal QuantitaFatt;
    int ContatoreBN_A = 0;
    int ContatoreCO_A = 0;
    int AzzeramCRF_A = 0;
    int FlVisitaFisc = 0;
    int FlNonFatturare = 0;
    int KOffertaR = 0;
    int FlSaldoRigo = 0;
    Decimal QuantitaSaldo;
    int Stato = 0;

    static const RecordFields<InterventiR>& fields();
};

/// Intervention type. (PAST_TipIntervT).
struct TipIntervT {
    static constexpr auto kTable = "PAST_TipIntervT";

    int KTipoInterventoT = 0;
    QString IdTipoIntervento;
    QString DsTipoIntervento;
    int FlFatturare = 0;
    Decimal DurataPre;
    QString IdTipoInterEsteso;
    int FlGeneraMovMag = 0;
    QString IdCausaleMaga;
    int IdMagazzino = 0;
    int Serie = 0;
    int FlUtilizzo = 0;

    static const RecordFields<TipIntervT>& fields();
};

/// Default row of an intervention type. (PAST_TipIntervR).
struct TipIntervR {
    static constexpr auto kTable = "PAST_TipIntervR";

    int KTipoInterventoR = 0;
    int KTipoInterventoT = 0;
    int NumOrdine = 0;
    int TipoRigo = 0;
    QString IdProdotto;
    QString DsCodProdotto;
    QString Descrizione;
    QString Note01;
    QString IdUm;
    Decimal Quantita;
    Decimal Durata;
    Decimal Prezzo;
    int CatRiga = 0;
    int Stato = 0;

    static const RecordFields<TipIntervR>& fields();
};

/// Technician or operator. (PAST_Tecnici).
struct Tecnici {
    static constexpr auto kTable = "PAST_Tecnici";

    QString IdTecnico;
    QString DsTecnico;
    int IdOperatore = 0;
    QString IdGruppo;
    int IdReparto = 0;
    QString IdContoCCR;
    QString IdVoceCR;
    QString IdCalendario;
    QString Turno;
    int IdMagazzino = 0;
    QString EMail;
    QString EmailAgg;
    QString Telefono1;
    QString TelCellulare;
    QString SigFiscale;
    int FlAmministratore = 0;
    int FlCentralino = 0;
    int FlGruppo = 0;
    int FlRicEmail = 0;
    int FlPopUpScadContr = 0;
    int FlPopUpScadGaranzie = 0;
    int FlPopUpChiApe = 0;
    int FlUtilizzo = 0;

    static const RecordFields<Tecnici>& fields();
};

} // namespace arv
