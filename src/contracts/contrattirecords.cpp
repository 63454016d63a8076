/*
 * Builds, once per record type, the table that ties each column name of a contract table to the
 * struct member holding it. Each fields() keeps its table in a function-local static, so the first
 * call fills it and every later call returns the same object by reference. The repository passes
 * these record types to recordsql's select, readAll, insert and update, and each caller names the
 * key column separately: KContrattiT for heads, KContrattiR for rows, GUID for schedules, GUIDD
 * for their dates, KContrattiD for readings.
 */
#include "contrattirecords.h"

namespace arv {

// Head table: the names match the members one to one, starting with KContrattiT, the key that
// inserisciTesta fills from the insert.
const RecordFields<ContrattiT>& ContrattiT::fields() {
    using R = ContrattiT;
    // A function-local static is initialised once, even when first calls come from several threads
    // at the same time. The returned reference therefore stays valid for the rest of the program.
    static const RecordFields<R> f = {
        field("KContrattiT", &R::KContrattiT),
        field("Anno", &R::Anno),
        field("Serie", &R::Serie),
        field("IdContratto", &R::IdContratto),
        field("DsContratto", &R::DsContratto),
        field("DsContrattoAgg", &R::DsContrattoAgg),
        field("IdContoTp", &R::IdContoTp),
        field("IdConto", &R::IdConto),
        field("IdTipoContratto", &R::IdTipoContratto),
        field("Data", &R::Data),
        field("DataStipula", &R::DataStipula),
        field("FlTipoDest", &R::FlTipoDest),
        field("IdDestinazione", &R::IdDestinazione),
        field("IdDestinazioneAmm", &R::IdDestinazioneAmm),
        field("DatiDestinazione", &R::DatiDestinazione),
        field("IdClienteFattTp", &R::IdClienteFattTp),
        field("IdClienteFatt", &R::IdClienteFatt),
        field("IdPagamento", &R::IdPagamento),
        field("IdBanca", &R::IdBanca),
        field("IdAgenzia", &R::IdAgenzia),
        field("IdDivisa", &R::IdDivisa),
        field("IdListino", &R::IdListino),
        field("Sconto1", &R::Sconto1),
        field("Sconto2", &R::Sconto2),
        field("Sconto3", &R::Sconto3),
        field("Sconto4", &R::Sconto4),
        field("Sconto5", &R::Sconto5),
        field("ScontoPagamento", &R::ScontoPagamento),
        field("FlGi_Me_An", &R::FlGi_Me_An),
        field("Durata", &R::Durata),
        field("DataScadenza", &R::DataScadenza),
        field("IdTbRicPrezzo", &R::IdTbRicPrezzo),
        field("FlDisdire", &R::FlDisdire),
        field("NumGiorniAntiDisdire", &R::NumGiorniAntiDisdire),
        field("DataInvioDisdetta", &R::DataInvioDisdetta),
        field("FlSospeso", &R::FlSospeso),
        field("FlAnnullato", &R::FlAnnullato),
        field("FlAnnullatoCliente", &R::FlAnnullatoCliente),
        field("DataAnnullamento", &R::DataAnnullamento),
        field("NoteAnnullamento", &R::NoteAnnullamento),
        field("Note", &R::Note),
        field("ConsegnaMerce", &R::ConsegnaMerce),
        field("IdEsclusione", &R::IdEsclusione),
        field("KLettera", &R::KLettera),
        field("IdContoBonifici", &R::IdContoBonifici),
        field("IdCatContratto", &R::IdCatContratto),
        field("IdProgetto", &R::IdProgetto),
        field("FlRicevuto", &R::FlRicevuto),
        field("FlPredisposto", &R::FlPredisposto),
        field("CostoContratto", &R::CostoContratto),
        field("CostoContrattoInt", &R::CostoContrattoInt),
        field("CostoAltri", &R::CostoAltri),
        field("FlLibero1", &R::FlLibero1),
        field("FlLibero2", &R::FlLibero2),
        field("IdCausaleFat", &R::IdCausaleFat),
        field("IdAgente1", &R::IdAgente1),
        field("IdAgente2", &R::IdAgente2),
        field("ProtocolloContratto", &R::ProtocolloContratto),
        field("IdTecnico", &R::IdTecnico),
        field("NAMIdRiferimento", &R::NAMIdRiferimento),
    };
    return f;
}

// Row table. The repository writes it with KContrattiR as key and finds a head's rows through
// KContrattiT.
const RecordFields<ContrattiR>& ContrattiR::fields() {
    using R = ContrattiR;
    // The five underscore names at the end are listed alongside the stored columns, although the
    // header marks them as display-only and never written.
    static const RecordFields<R> f = {
        field("KContrattiR", &R::KContrattiR),
        field("KContrattiT", &R::KContrattiT),
        field("NumOrdine", &R::NumOrdine),
        field("IdContoTp", &R::IdContoTp),
        field("IdConto", &R::IdConto),
        field("IdDestinazione", &R::IdDestinazione),
        field("TipoRigo", &R::TipoRigo),
        field("AnnoCompetenza", &R::AnnoCompetenza),
        field("DaData", &R::DaData),
        field("AData", &R::AData),
        field("IdProdotto", &R::IdProdotto),
        field("DsCodProdotto", &R::DsCodProdotto),
        field("Descrizione", &R::Descrizione),
        field("Note01", &R::Note01),
        field("Note02", &R::Note02),
        field("IdUm", &R::IdUm),
        field("Quantita", &R::Quantita),
        field("IdDivisa", &R::IdDivisa),
        field("DataCambio", &R::DataCambio),
        field("Cambio", &R::Cambio),
        field("Prezzo", &R::Prezzo),
        field("Sconto1", &R::Sconto1),
        field("Sconto2", &R::Sconto2),
        field("Sconto3", &R::Sconto3),
        field("Sconto4", &R::Sconto4),
        field("Sconto5", &R::Sconto5),
        field("ImportoLordo", &R::ImportoLordo),
        field("ImportoNetto", &R::ImportoNetto),
        field("ImportoNN", &R::ImportoNN),
        field("ControValoreL", &R::ControValoreL),
        field("ControValoreN", &R::ControValoreN),
        field("ControValoreNN", &R::ControValoreNN),
        field("ControValoreLFat", &R::ControValoreLFat),
        field("ControValoreNFat", &R::ControValoreNFat),
        field("ControValoreNNFat", &R::ControValoreNNFat),
        field("IdIva", &R::IdIva),
        field("IdTipoRicavo", &R::IdTipoRicavo),
        field("IdContoRicavoTp", &R::IdContoRicavoTp),
        field("IdContoRicavo", &R::IdContoRicavo),
        field("IdContoCCR", &R::IdContoCCR),
        field("IdVoceCR", &R::IdVoceCR),
        field("IdAgente1", &R::IdAgente1),
        field("IdAgente2", &R::IdAgente2),
        field("IdProgetto", &R::IdProgetto),
        field("IdCommessa", &R::IdCommessa),
        field("Periodi", &R::Periodi),
        field("FlFrazionata", &R::FlFrazionata),
        field("IdRigaFrazionata", &R::IdRigaFrazionata),
        field("NrRataFrazionata", &R::NrRataFrazionata),
        field("DaRiga", &R::DaRiga),
        field("FlRinnovoAutomatico", &R::FlRinnovoAutomatico),
        field("FlRigaRicalcolata", &R::FlRigaRicalcolata),
        field("KRigaRinnovo", &R::KRigaRinnovo),
        field("DataRinnovo", &R::DataRinnovo),
        field("FlAdeguamento", &R::FlAdeguamento),
        field("FlRigaAdeguamento", &R::FlRigaAdeguamento),
        field("PrezzoIstat", &R::PrezzoIstat),
        field("ImportoIstat", &R::ImportoIstat),
        field("ImportoIstatN", &R::ImportoIstatN),
        field("ControValoreIstat", &R::ControValoreIstat),
        field("ControValoreIstatN", &R::ControValoreIstatN),
        field("Mese", &R::Mese),
        field("Anno", &R::Anno),
        field("FlDaFatturare", &R::FlDaFatturare),
        field("FlTipoDoc", &R::FlTipoDoc),
        field("KTestaDoc", &R::KTestaDoc),
        field("KRigoDoc", &R::KRigoDoc),
        field("Serie", &R::Serie),
        field("Numero", &R::Numero),
        field("DataDocumento", &R::DataDocumento),
        field("FlCopie", &R::FlCopie),
        field("QtaCopieUt", &R::QtaCopieUt),
        field("ValCopieUt", &R::ValCopieUt),
        field("QtaMonteOre", &R::QtaMonteOre),
        field("FattConvProd", &R::FattConvProd),
        field("ContatoreBN_P", &R::ContatoreBN_P),
        field("ContatoreBN_A", &R::ContatoreBN_A),
        field("ContatoreBN_PD", &R::ContatoreBN_PD),
        field("ContatoreBN_AD", &R::ContatoreBN_AD),
        field("ContatoreCO_P", &R::ContatoreCO_P),
        field("ContatoreCO_A", &R::ContatoreCO_A),
        field("ContatoreCO_PD", &R::ContatoreCO_PD),
        field("ContatoreCO_AD", &R::ContatoreCO_AD),
        field("DataUltVF", &R::DataUltVF),
        field("DataUltVF_p", &R::DataUltVF_p),
        field("AzzeramCRF_P", &R::AzzeramCRF_P),
        field("AzzeramCRF_A", &R::AzzeramCRF_A),
        field("MatricolaProduttore", &R::MatricolaProduttore),
        field("CodInterno", &R::CodInterno),
        field("FlNoleggio", &R::FlNoleggio),
        field("DataDisdNoleggio", &R::DataDisdNoleggio),
        field("FlNoleggioRic", &R::FlNoleggioRic),
        field("IdTipoContatore", &R::IdTipoContatore),
        field("PrezzoContatore", &R::PrezzoContatore),
        field("IdSchema", &R::IdSchema),
        field("FlStatoTrf", &R::FlStatoTrf),
        field("kTrasferimento", &R::kTrasferimento),
        field("kPostIN", &R::kPostIN),
        field("_ImportoLordo", &R::_ImportoLordo),
        field("_ImportoNetto", &R::_ImportoNetto),
        field("_ControValNN", &R::_ControValNN),
        field("_ControValoreNFat", &R::_ControValoreNFat),
        field("_ControValoreNNFat", &R::_ControValoreNNFat),
    };
    return f;
}

// Schedule table of a row. Updates match on GUID rather than a numeric key, and a row's schedules
// are read by KContrattiR, ordered by NumOrdine and then GUID.
const RecordFields<ContrattiRSchema>& ContrattiRSchema::fields() {
    using R = ContrattiRSchema;
    // FlGi_Me_An is bound here to a text member, while the head and type tables bind the same
    // column name to an int.
    static const RecordFields<R> f = {
        field("GUID", &R::GUID),
        field("KContrattiR", &R::KContrattiR),
        field("KContrattiT", &R::KContrattiT),
        field("NumOrdine", &R::NumOrdine),
        field("KSchemaR", &R::KSchemaR),
        field("IdTipoIntervento", &R::IdTipoIntervento),
        field("FlTipoDataIniziale", &R::FlTipoDataIniziale),
        field("FlGi_Me_An", &R::FlGi_Me_An),
        field("GGInizio", &R::GGInizio),
        field("MMInizio", &R::MMInizio),
        field("Ritardo", &R::Ritardo),
        field("DataInizio", &R::DataInizio),
        field("DataPrimo", &R::DataPrimo),
        field("IdTecnico", &R::IdTecnico),
        field("NrInterventi", &R::NrInterventi),
        field("Periodicita", &R::Periodicita),
        field("FlTipoPeriodicita", &R::FlTipoPeriodicita),
        field("GGFine", &R::GGFine),
        field("MMFine", &R::MMFine),
        field("FlTipoDataFinale", &R::FlTipoDataFinale),
    };
    return f;
}

// Generated dates of a schedule. Each is keyed by GUIDD and points to its schedule through GUID.
// Dates written before the row key was copied onto them are reached through that GUID when a row
// is deleted.
const RecordFields<ContrattiRSchemaD>& ContrattiRSchemaD::fields() {
    using R = ContrattiRSchemaD;
    // The last five, underscore-named, carry the technician's name and the intervention's details
    // shown beside each date. The header says they are never written.
    static const RecordFields<R> f = {
        field("GUIDD", &R::GUIDD),
        field("GUID", &R::GUID),
        field("KContrattiR", &R::KContrattiR),
        field("DataIntervento", &R::DataIntervento),
        field("IdTecnico", &R::IdTecnico),
        field("KInterventiT", &R::KInterventiT),
        field("DataGenerazione", &R::DataGenerazione),
        field("IdOperatore", &R::IdOperatore),
        field("_DsTecnico", &R::_DsTecnico),
        field("_DataInter", &R::_DataInter),
        field("_Data", &R::_Data),
        field("_IdIntervento", &R::_IdIntervento),
        field("_FlFatto", &R::_FlFatto),
    };
    return f;
}

// Meter readings. KContrattiD is the key inserisciLettura fills from the insert, and a row's
// readings are listed by Data and then KContrattiD.
const RecordFields<ContrattiRConta>& ContrattiRConta::fields() {
    using R = ContrattiRConta;
    static const RecordFields<R> f = {
        field("KContrattiD", &R::KContrattiD),
        field("KContrattiR", &R::KContrattiR),
        field("Data", &R::Data),
        field("QuantitaRilevata", &R::QuantitaRilevata),
        field("QuantitaDaFatturare", &R::QuantitaDaFatturare),
        field("IdTecnico", &R::IdTecnico),
        field("KInterventiT", &R::KInterventiT),
        field("FlNoIntervento", &R::FlNoIntervento),
    };
    return f;
}

// Contract type table, bound column by column. Several of its names (Durata, FlGi_Me_An,
// FlDisdire, FlRinnovoAutomatico, FlNoleggio) also occur on heads or rows, and each table binds
// them to its own struct.
const RecordFields<TipiContratto>& TipiContratto::fields() {
    using R = TipiContratto;
    static const RecordFields<R> f = {
        field("IdTipoContratto", &R::IdTipoContratto),
        field("DsTipoContratto", &R::DsTipoContratto),
        field("SerieContratti", &R::SerieContratti),
        field("Durata", &R::Durata),
        field("FlGi_Me_An", &R::FlGi_Me_An),
        field("FlDisdire", &R::FlDisdire),
        field("NumGiorniAntiDisdire", &R::NumGiorniAntiDisdire),
        field("FlRinnovoAutomatico", &R::FlRinnovoAutomatico),
        field("FlAdeguamento", &R::FlAdeguamento),
        field("IdTipoIntervento", &R::IdTipoIntervento),
        field("IdModello", &R::IdModello),
        field("IdModelloDis", &R::IdModelloDis),
        field("FlNoleggio", &R::FlNoleggio),
        field("IdContoRicavo", &R::IdContoRicavo),
        field("StampaContratto", &R::StampaContratto),
        field("NoteFattura", &R::NoteFattura),
        field("FlRiportaNoteFT", &R::FlRiportaNoteFT),
        field("FlUtilizzo", &R::FlUtilizzo),
    };
    return f;
}

// Categories: besides code, description and FlUtilizzo, this table carries the kTrasferimento and
// kPostIN columns that contract rows also have.
const RecordFields<CatContratti>& CatContratti::fields() {
    using R = CatContratti;
    static const RecordFields<R> f = {
        field("IdCatContratto", &R::IdCatContratto),
        field("DsCatContratto", &R::DsCatContratto),
        field("FlUtilizzo", &R::FlUtilizzo),
        field("kTrasferimento", &R::kTrasferimento),
        field("kPostIN", &R::kPostIN),
    };
    return f;
}

// Price-index heads, two fields per source line. The pairing is layout only and leaves the list's
// order as written.
const RecordFields<IndRicPrezziT>& IndRicPrezziT::fields() {
    using R = IndRicPrezziT;
    static const RecordFields<R> f = {
        field("IdTbRicPrezzo", &R::IdTbRicPrezzo), field("DsTbRicPrezzo", &R::DsTbRicPrezzo),
        field("TipoIndice", &R::TipoIndice),       field("kPostIN", &R::kPostIN),
        field("FlUtilizzo", &R::FlUtilizzo),
    };
    return f;
}

// Index values, in the same paired layout. IdTbRicPrezzo ties each value to its head in the table
// above.
const RecordFields<IndRicPrezziR>& IndRicPrezziR::fields() {
    using R = IndRicPrezziR;
    static const RecordFields<R> f = {
        field("IdTbRicPrezzo", &R::IdTbRicPrezzo), field("ContaRighe", &R::ContaRighe),
        field("DataValidita", &R::DataValidita),   field("ValoreIndice", &R::ValoreIndice),
        field("Descrizione", &R::Descrizione),
    };
    return f;
}

// Meter counter types. IdTipoContatore is the same int column that contract rows carry to pick a
// counter type.
const RecordFields<TipoContatoriContr>& TipoContatoriContr::fields() {
    using R = TipoContatoriContr;
    static const RecordFields<R> f = {
        field("IdTipoContatore", &R::IdTipoContatore),
        field("DsTipoContatore", &R::DsTipoContatore),
        field("FlTipoContatore", &R::FlTipoContatore),
    };
    return f;
}

// Read confirmations. salvaLetturaUtente updates by KContrattiT together with IdOperatore and
// inserts only when that update touches no row, so the pair picks out one confirmation.
const RecordFields<UtentiContratto>& UtentiContratto::fields() {
    using R = UtentiContratto;
    // DataLetturaContratto is bound to a QDateTime member. It is the only column in these tables
    // whose member has a time part.
    static const RecordFields<R> f = {
        field("KContrattiT", &R::KContrattiT),
        field("IdOperatore", &R::IdOperatore),
        field("FlLetturaContratto", &R::FlLetturaContratto),
        field("DataLetturaContratto", &R::DataLetturaContratto),
    };
    return f;
}

} // namespace arv
