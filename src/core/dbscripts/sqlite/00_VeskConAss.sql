-- Creates the whole schema of the service module on a new company database.
-- One statement per batch; batches are separated by a line holding only GO.
-- contract heads
CREATE TABLE IF NOT EXISTS PAST_ContrattiT (
    KContrattiT           INTEGER PRIMARY KEY AUTOINCREMENT,
    Anno                  SMALLINT NOT NULL DEFAULT 0,
    Serie                 SMALLINT NOT NULL DEFAULT 0,
    IdContratto           VARCHAR(8) DEFAULT '',
    DsContratto           VARCHAR(50) DEFAULT '',
    DsContrattoAgg        VARCHAR(50) DEFAULT '',
    IdContoTp             VARCHAR(2) DEFAULT '',
    IdConto               VARCHAR(8) DEFAULT '',
    IdTipoContratto       VARCHAR(3) DEFAULT '',
    Data                  TEXT,
    DataStipula           TEXT,
    FlTipoDest            SMALLINT NOT NULL DEFAULT 0,
    IdDestinazione        SMALLINT NOT NULL DEFAULT 0,
    IdDestinazioneAmm     SMALLINT NOT NULL DEFAULT 0,
    DatiDestinazione      TEXT DEFAULT '',
    IdClienteFattTp       VARCHAR(2) DEFAULT '',
    IdClienteFatt         VARCHAR(8) DEFAULT '',
    IdPagamento           VARCHAR(3) DEFAULT '',
    IdBanca               INTEGER NOT NULL DEFAULT 0,
    IdAgenzia             INTEGER NOT NULL DEFAULT 0,
    IdDivisa              VARCHAR(3) DEFAULT '',
    IdListino             VARCHAR(3) DEFAULT '',
    Sconto1               NUMERIC(19,6) NOT NULL DEFAULT 0,
    Sconto2               NUMERIC(19,6) NOT NULL DEFAULT 0,
    Sconto3               NUMERIC(19,6) NOT NULL DEFAULT 0,
    Sconto4               NUMERIC(19,6) NOT NULL DEFAULT 0,
    Sconto5               NUMERIC(19,6) NOT NULL DEFAULT 0,
    ScontoPagamento       NUMERIC(19,6) NOT NULL DEFAULT 0,
    FlGi_Me_An            SMALLINT NOT NULL DEFAULT 0,
    Durata                SMALLINT NOT NULL DEFAULT 0,
    DataScadenza          TEXT,
    IdTbRicPrezzo         VARCHAR(3) DEFAULT '',
    FlDisdire             SMALLINT NOT NULL DEFAULT 0,
    NumGiorniAntiDisdire  SMALLINT NOT NULL DEFAULT 0,
    DataInvioDisdetta     TEXT,
    FlSospeso             SMALLINT NOT NULL DEFAULT 0,
    FlAnnullato           SMALLINT NOT NULL DEFAULT 0,
    FlAnnullatoCliente    SMALLINT NOT NULL DEFAULT 0,
    DataAnnullamento      TEXT,
    NoteAnnullamento      TEXT DEFAULT '',
    Note                  TEXT DEFAULT '',
    ConsegnaMerce         TEXT DEFAULT '',
    IdEsclusione          VARCHAR(3) DEFAULT '',
    KLettera              INTEGER NOT NULL DEFAULT 0,
    IdContoBonifici       VARCHAR(8) DEFAULT '',
    IdCatContratto        VARCHAR(5) DEFAULT '',
    IdProgetto            VARCHAR(15) DEFAULT '',
    FlRicevuto            SMALLINT NOT NULL DEFAULT 0,
    FlPredisposto         SMALLINT NOT NULL DEFAULT 0,
    CostoContratto        NUMERIC(19,6) NOT NULL DEFAULT 0,
    CostoContrattoInt     NUMERIC(19,6) NOT NULL DEFAULT 0,
    CostoAltri            NUMERIC(19,6) NOT NULL DEFAULT 0,
    FlLibero1             SMALLINT NOT NULL DEFAULT 0,
    FlLibero2             SMALLINT NOT NULL DEFAULT 0,
    IdCausaleFat          VARCHAR(3) DEFAULT '',
    IdAgente1             VARCHAR(3) DEFAULT '',
    IdAgente2             VARCHAR(3) DEFAULT '',
    ProtocolloContratto   VARCHAR(50) DEFAULT '',
    IdTecnico             VARCHAR(6) DEFAULT '',
    NAMIdRiferimento      VARCHAR(15) DEFAULT ''
)
GO

CREATE UNIQUE INDEX IF NOT EXISTS UX_PAST_ContrattiT_Numero ON PAST_ContrattiT (Anno, Serie, IdContratto)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_ContrattiT_Conto ON PAST_ContrattiT (IdContoTp, IdConto)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_ContrattiT_Tipo ON PAST_ContrattiT (IdTipoContratto)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_ContrattiT_Data ON PAST_ContrattiT (Data)
GO

-- contract rows (periodic charges, instalments, meters)
CREATE TABLE IF NOT EXISTS PAST_ContrattiR (
    KContrattiR          INTEGER PRIMARY KEY AUTOINCREMENT,
    KContrattiT          INTEGER NOT NULL DEFAULT 0,
    NumOrdine            INTEGER NOT NULL DEFAULT 0,
    IdContoTp            VARCHAR(2) DEFAULT '',
    IdConto              VARCHAR(8) DEFAULT '',
    IdDestinazione       SMALLINT NOT NULL DEFAULT 0,
    TipoRigo             SMALLINT NOT NULL DEFAULT 0,
    AnnoCompetenza       SMALLINT NOT NULL DEFAULT 0,
    DaData               TEXT,
    AData                TEXT,
    IdProdotto           VARCHAR(22) DEFAULT '',
    DsCodProdotto        VARCHAR(22) DEFAULT '',
    Descrizione          VARCHAR(60) DEFAULT '',
    Note01               TEXT DEFAULT '',
    Note02               TEXT DEFAULT '',
    IdUm                 VARCHAR(3) DEFAULT '',
    Quantita             NUMERIC(19,6) NOT NULL DEFAULT 0,
    IdDivisa             VARCHAR(3) DEFAULT '',
    DataCambio           TEXT,
    Cambio               NUMERIC(19,6) NOT NULL DEFAULT 0,
    Prezzo               NUMERIC(19,6) NOT NULL DEFAULT 0,
    Sconto1              NUMERIC(19,6) NOT NULL DEFAULT 0,
    Sconto2              NUMERIC(19,6) NOT NULL DEFAULT 0,
    Sconto3              NUMERIC(19,6) NOT NULL DEFAULT 0,
    Sconto4              NUMERIC(19,6) NOT NULL DEFAULT 0,
    Sconto5              NUMERIC(19,6) NOT NULL DEFAULT 0,
    ImportoLordo         NUMERIC(19,6) NOT NULL DEFAULT 0,
    ImportoNetto         NUMERIC(19,6) NOT NULL DEFAULT 0,
    ImportoNN            NUMERIC(19,6) NOT NULL DEFAULT 0,
    ControValoreL        NUMERIC(19,6) NOT NULL DEFAULT 0,
    ControValoreN        NUMERIC(19,6) NOT NULL DEFAULT 0,
    ControValoreNN       NUMERIC(19,6) NOT NULL DEFAULT 0,
    ControValoreLFat     NUMERIC(19,6) NOT NULL DEFAULT 0,
    ControValoreNFat     NUMERIC(19,6) NOT NULL DEFAULT 0,
    ControValoreNNFat    NUMERIC(19,6) NOT NULL DEFAULT 0,
    IdIva                VARCHAR(3) DEFAULT '',
    IdTipoRicavo         VARCHAR(3) DEFAULT '',
    IdContoRicavoTp      VARCHAR(2) DEFAULT '',
    IdContoRicavo        VARCHAR(8) DEFAULT '',
    IdContoCCR           VARCHAR(15) DEFAULT '',
    IdVoceCR             VARCHAR(15) DEFAULT '',
    IdAgente1            VARCHAR(3) DEFAULT '',
    IdAgente2            VARCHAR(3) DEFAULT '',
    IdProgetto           VARCHAR(15) DEFAULT '',
    IdCommessa           VARCHAR(15) DEFAULT '',
    Periodi              SMALLINT NOT NULL DEFAULT 0,
    FlFrazionata         SMALLINT NOT NULL DEFAULT 0,
    IdRigaFrazionata     VARCHAR(30) DEFAULT '',
    NrRataFrazionata     SMALLINT NOT NULL DEFAULT 0,
    DaRiga               INTEGER NOT NULL DEFAULT 0,
    FlRinnovoAutomatico  SMALLINT NOT NULL DEFAULT 0,
    FlRigaRicalcolata    SMALLINT NOT NULL DEFAULT 0,
    KRigaRinnovo         INTEGER NOT NULL DEFAULT 0,
    DataRinnovo          TEXT,
    FlAdeguamento        SMALLINT NOT NULL DEFAULT 0,
    FlRigaAdeguamento    SMALLINT NOT NULL DEFAULT 0,
    PrezzoIstat          NUMERIC(19,6) NOT NULL DEFAULT 0,
    ImportoIstat         NUMERIC(19,6) NOT NULL DEFAULT 0,
    ImportoIstatN        NUMERIC(19,6) NOT NULL DEFAULT 0,
    ControValoreIstat    NUMERIC(19,6) NOT NULL DEFAULT 0,
    ControValoreIstatN   NUMERIC(19,6) NOT NULL DEFAULT 0,
    Mese                 SMALLINT NOT NULL DEFAULT 0,
    Anno                 SMALLINT NOT NULL DEFAULT 0,
    FlDaFatturare        SMALLINT NOT NULL DEFAULT 0,
    FlTipoDoc            SMALLINT NOT NULL DEFAULT 0,
    KTestaDoc            INTEGER NOT NULL DEFAULT 0,
    KRigoDoc             INTEGER NOT NULL DEFAULT 0,
    Serie                SMALLINT NOT NULL DEFAULT 0,
    Numero               INTEGER NOT NULL DEFAULT 0,
    DataDocumento        TEXT,
    FlCopie              SMALLINT NOT NULL DEFAULT 0,
    QtaCopieUt           NUMERIC(19,6) NOT NULL DEFAULT 0,
    ValCopieUt           NUMERIC(19,6) NOT NULL DEFAULT 0,
    QtaMonteOre          NUMERIC(19,6) NOT NULL DEFAULT 0,
    FattConvProd         NUMERIC(19,6) NOT NULL DEFAULT 0,
    ContatoreBN_P        INTEGER NOT NULL DEFAULT 0,
    ContatoreBN_A        INTEGER NOT NULL DEFAULT 0,
    ContatoreBN_PD       TEXT,
    ContatoreBN_AD       TEXT,
    ContatoreCO_P        INTEGER NOT NULL DEFAULT 0,
    ContatoreCO_A        INTEGER NOT NULL DEFAULT 0,
    ContatoreCO_PD       TEXT,
    ContatoreCO_AD       TEXT,
    DataUltVF            TEXT,
    DataUltVF_p          TEXT,
    AzzeramCRF_P         INTEGER NOT NULL DEFAULT 0,
    AzzeramCRF_A         INTEGER NOT NULL DEFAULT 0,
    MatricolaProduttore  VARCHAR(40) DEFAULT '',
    CodInterno           VARCHAR(40) DEFAULT '',
    FlNoleggio           SMALLINT NOT NULL DEFAULT 0,
    DataDisdNoleggio     TEXT,
    FlNoleggioRic        SMALLINT NOT NULL DEFAULT 0,
    IdTipoContatore      SMALLINT NOT NULL DEFAULT 0,
    PrezzoContatore      NUMERIC(19,6) NOT NULL DEFAULT 0,
    IdSchema             SMALLINT NOT NULL DEFAULT 0,
    FlStatoTrf           SMALLINT NOT NULL DEFAULT 0,
    kTrasferimento       INTEGER NOT NULL DEFAULT 0,
    kPostIN              INTEGER NOT NULL DEFAULT 0
)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_ContrattiR_Testa ON PAST_ContrattiR (KContrattiT, NumOrdine)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_ContrattiR_Periodo ON PAST_ContrattiR (DaData, AData)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_ContrattiR_Scadenza ON PAST_ContrattiR (AData)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_ContrattiR_Fattura ON PAST_ContrattiR (KTestaDoc, KRigoDoc)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_ContrattiR_Frazionata ON PAST_ContrattiR (IdRigaFrazionata)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_ContrattiR_Conto ON PAST_ContrattiR (IdContoTp, IdConto)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_ContrattiR_Competenza ON PAST_ContrattiR (Anno, Mese)
GO

-- maintenance jobs copied onto a contract row
CREATE TABLE IF NOT EXISTS PAST_ContrattiRSchema (
    GUID                VARCHAR(50) NOT NULL,
    KContrattiR         INTEGER NOT NULL DEFAULT 0,
    KContrattiT         INTEGER NOT NULL DEFAULT 0,
    NumOrdine           INTEGER NOT NULL DEFAULT 0,
    KSchemaR            INTEGER NOT NULL DEFAULT 0,
    IdTipoIntervento    VARCHAR(22) DEFAULT '',
    FlTipoDataIniziale  SMALLINT NOT NULL DEFAULT 0,
    FlGi_Me_An          VARCHAR(1) DEFAULT '',
    GGInizio            SMALLINT NOT NULL DEFAULT 0,
    MMInizio            SMALLINT NOT NULL DEFAULT 0,
    Ritardo             SMALLINT NOT NULL DEFAULT 0,
    DataInizio          TEXT,
    DataPrimo           TEXT,
    IdTecnico           VARCHAR(6) DEFAULT '',
    NrInterventi        SMALLINT NOT NULL DEFAULT 0,
    Periodicita         SMALLINT NOT NULL DEFAULT 0,
    FlTipoPeriodicita   VARCHAR(1) DEFAULT '',
    GGFine              SMALLINT NOT NULL DEFAULT 0,
    MMFine              SMALLINT NOT NULL DEFAULT 0,
    FlTipoDataFinale    SMALLINT NOT NULL DEFAULT 0,
    PRIMARY KEY (GUID)
)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_ContrattiRSchema_Riga ON PAST_ContrattiRSchema (KContrattiR, NumOrdine)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_ContrattiRSchema_Testa ON PAST_ContrattiRSchema (KContrattiT)
GO

-- planned intervention dates of a contract-row job
CREATE TABLE IF NOT EXISTS PAST_ContrattiRSchemaD (
    GUIDD            VARCHAR(50) NOT NULL,
    GUID             VARCHAR(50) DEFAULT '',
    KContrattiR      INTEGER NOT NULL DEFAULT 0,
    DataIntervento   TEXT,
    IdTecnico        VARCHAR(6) DEFAULT '',
    KInterventiT     INTEGER NOT NULL DEFAULT 0,
    DataGenerazione  TEXT,
    IdOperatore      SMALLINT NOT NULL DEFAULT 0,
    PRIMARY KEY (GUIDD)
)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_ContrattiRSchemaD_Schema ON PAST_ContrattiRSchemaD (GUID, DataIntervento)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_ContrattiRSchemaD_Riga ON PAST_ContrattiRSchemaD (KContrattiR)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_ContrattiRSchemaD_Intervento ON PAST_ContrattiRSchemaD (KInterventiT)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_ContrattiRSchemaD_Data ON PAST_ContrattiRSchemaD (DataIntervento, IdTecnico)
GO

-- meter readings of a contract row
CREATE TABLE IF NOT EXISTS PAST_ContrattiRConta (
    KContrattiD          INTEGER PRIMARY KEY AUTOINCREMENT,
    KContrattiR          INTEGER NOT NULL DEFAULT 0,
    Data                 TEXT,
    QuantitaRilevata     NUMERIC(19,6) NOT NULL DEFAULT 0,
    QuantitaDaFatturare  NUMERIC(19,6) NOT NULL DEFAULT 0,
    IdTecnico            VARCHAR(6) DEFAULT '',
    KInterventiT         INTEGER NOT NULL DEFAULT 0,
    FlNoIntervento       SMALLINT NOT NULL DEFAULT 0
)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_ContrattiRConta_Riga ON PAST_ContrattiRConta (KContrattiR, Data)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_ContrattiRConta_Intervento ON PAST_ContrattiRConta (KInterventiT)
GO

-- contract types
CREATE TABLE IF NOT EXISTS PAST_TipiContratto (
    IdTipoContratto       VARCHAR(3) NOT NULL,
    DsTipoContratto       VARCHAR(50) DEFAULT '',
    SerieContratti        SMALLINT NOT NULL DEFAULT 0,
    Durata                SMALLINT NOT NULL DEFAULT 0,
    FlGi_Me_An            SMALLINT NOT NULL DEFAULT 0,
    FlDisdire             SMALLINT NOT NULL DEFAULT 0,
    NumGiorniAntiDisdire  SMALLINT NOT NULL DEFAULT 0,
    FlRinnovoAutomatico   SMALLINT NOT NULL DEFAULT 0,
    FlAdeguamento         SMALLINT NOT NULL DEFAULT 0,
    IdTipoIntervento      VARCHAR(22) DEFAULT '',
    IdModello             VARCHAR(3) DEFAULT '',
    IdModelloDis          VARCHAR(3) DEFAULT '',
    FlNoleggio            SMALLINT NOT NULL DEFAULT 0,
    IdContoRicavo         VARCHAR(8) DEFAULT '',
    StampaContratto       TEXT DEFAULT '',
    NoteFattura           TEXT DEFAULT '',
    FlRiportaNoteFT       SMALLINT NOT NULL DEFAULT 0,
    FlUtilizzo            SMALLINT NOT NULL DEFAULT 0,
    PRIMARY KEY (IdTipoContratto)
)
GO

-- contract categories
CREATE TABLE IF NOT EXISTS PAST_CatContratti (
    IdCatContratto  VARCHAR(5) NOT NULL,
    DsCatContratto  VARCHAR(50) DEFAULT '',
    FlUtilizzo      SMALLINT NOT NULL DEFAULT 0,
    kTrasferimento  INTEGER NOT NULL DEFAULT 0,
    kPostIN         INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (IdCatContratto)
)
GO

-- price-index tables
CREATE TABLE IF NOT EXISTS PAST_IndRicPrezziT (
    IdTbRicPrezzo  VARCHAR(3) NOT NULL,
    DsTbRicPrezzo  VARCHAR(50) DEFAULT '',
    TipoIndice     VARCHAR(1) DEFAULT '',
    kPostIN        INTEGER NOT NULL DEFAULT 0,
    FlUtilizzo     SMALLINT NOT NULL DEFAULT 0,
    PRIMARY KEY (IdTbRicPrezzo)
)
GO

-- price-index values by validity date
CREATE TABLE IF NOT EXISTS PAST_IndRicPrezziR (
    IdTbRicPrezzo  VARCHAR(3) NOT NULL,
    ContaRighe     INTEGER NOT NULL,
    DataValidita   TEXT,
    ValoreIndice   NUMERIC(19,6) NOT NULL DEFAULT 0,
    Descrizione    VARCHAR(60) DEFAULT '',
    PRIMARY KEY (IdTbRicPrezzo, ContaRighe)
)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_IndRicPrezziR_Validita ON PAST_IndRicPrezziR (IdTbRicPrezzo, DataValidita)
GO

-- meter counter types
CREATE TABLE IF NOT EXISTS PAST_TipoContatoriContr (
    IdTipoContatore  SMALLINT NOT NULL,
    DsTipoContatore  VARCHAR(60) DEFAULT '',
    FlTipoContatore  SMALLINT NOT NULL DEFAULT 0,
    PRIMARY KEY (IdTipoContatore)
)
GO

-- who read and confirmed a contract
CREATE TABLE IF NOT EXISTS PAST_UtentiContratto (
    KContrattiT           INTEGER NOT NULL DEFAULT 0,
    IdOperatore           SMALLINT NOT NULL,
    FlLetturaContratto    SMALLINT NOT NULL DEFAULT 0,
    DataLetturaContratto  TEXT,
    PRIMARY KEY (KContrattiT, IdOperatore)
)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_UtentiContratto_Operatore ON PAST_UtentiContratto (IdOperatore)
GO

-- per-user preferences
CREATE TABLE IF NOT EXISTS PAST_PreferenzeUtenti (
    IdUtente            SMALLINT NOT NULL,
    FlLetturaContratti  SMALLINT NOT NULL DEFAULT 0,
    PRIMARY KEY (IdUtente)
)
GO

-- intervention rows (labour, travel, material, expenses)
CREATE TABLE IF NOT EXISTS PAST_InterventiR (
    KInterventiR         INTEGER PRIMARY KEY AUTOINCREMENT,
    KInterventiT         INTEGER NOT NULL DEFAULT 0,
    NumOrdine            INTEGER NOT NULL DEFAULT 0,
    ProgRiga             SMALLINT NOT NULL DEFAULT 0,
    RifProgRiga          SMALLINT NOT NULL DEFAULT 0,
    IdContoTp            VARCHAR(2) DEFAULT '',
    IdConto              VARCHAR(8) DEFAULT '',
    IdDestinazione       SMALLINT NOT NULL DEFAULT 0,
    TipoRigo             SMALLINT NOT NULL DEFAULT 0,
    CatRiga              SMALLINT NOT NULL DEFAULT 0,
    IdProdotto           VARCHAR(22) DEFAULT '',
    DsCodProdotto        VARCHAR(22) DEFAULT '',
    Descrizione          VARCHAR(60) DEFAULT '',
    Note01               TEXT DEFAULT '',
    Note02               TEXT DEFAULT '',
    NoteDT               TEXT DEFAULT '',
    NoteFT               TEXT DEFAULT '',
    IdUm                 VARCHAR(3) DEFAULT '',
    FattConvProd         NUMERIC(19,6) NOT NULL DEFAULT 0,
    Quantita             NUMERIC(19,6) NOT NULL DEFAULT 0,
    Prezzo               NUMERIC(19,6) NOT NULL DEFAULT 0,
    Sconto1              NUMERIC(19,6) NOT NULL DEFAULT 0,
    Sconto2              NUMERIC(19,6) NOT NULL DEFAULT 0,
    Sconto3              NUMERIC(19,6) NOT NULL DEFAULT 0,
    Sconto4              NUMERIC(19,6) NOT NULL DEFAULT 0,
    Sconto5              NUMERIC(19,6) NOT NULL DEFAULT 0,
    ImportoLordo         NUMERIC(19,6) NOT NULL DEFAULT 0,
    ImportoNetto         NUMERIC(19,6) NOT NULL DEFAULT 0,
    ImportoNN            NUMERIC(19,6) NOT NULL DEFAULT 0,
    ControValoreL        NUMERIC(19,6) NOT NULL DEFAULT 0,
    ControValoreN        NUMERIC(19,6) NOT NULL DEFAULT 0,
    ControValoreNN       NUMERIC(19,6) NOT NULL DEFAULT 0,
    IdIva                VARCHAR(3) DEFAULT '',
    IdTipoRicavo         VARCHAR(3) DEFAULT '',
    IdContoRicavoTp      VARCHAR(2) DEFAULT '',
    IdContoRicavo        VARCHAR(8) DEFAULT '',
    IdProgetto           VARCHAR(15) DEFAULT '',
    FlProgetto           SMALLINT NOT NULL DEFAULT 0,
    IdContoCCR           VARCHAR(15) DEFAULT '',
    IdVoceCR             VARCHAR(15) DEFAULT '',
    IdCommessa           VARCHAR(15) DEFAULT '',
    IdMagazzino          INTEGER NOT NULL DEFAULT 0,
    MatricolaProduttore  VARCHAR(40) DEFAULT '',
    CodInterno           VARCHAR(40) DEFAULT '',
    IdTecnico            VARCHAR(6) DEFAULT '',
    OraIni               NUMERIC(9,2) NOT NULL DEFAULT 0,
    OraFin               NUMERIC(9,2) NOT NULL DEFAULT 0,
    KChiamateT           INTEGER NOT NULL DEFAULT 0,
    KChiamateR           INTEGER NOT NULL DEFAULT 0,
    KContrattiR          INTEGER NOT NULL DEFAULT 0,
    KImpiantiR           INTEGER NOT NULL DEFAULT 0,
    KInterventiRColl     INTEGER NOT NULL DEFAULT 0,
    IdSchema             SMALLINT NOT NULL DEFAULT 0,
    FlManProg            SMALLINT NOT NULL DEFAULT 0,
    FlCopie              SMALLINT NOT NULL DEFAULT 0,
    QuantitaFatt         NUMERIC(19,6) NOT NULL DEFAULT 0,
    ContatoreBN_A        INTEGER NOT NULL DEFAULT 0,
    ContatoreCO_A        INTEGER NOT NULL DEFAULT 0,
    AzzeramCRF_A         INTEGER NOT NULL DEFAULT 0,
    FlVisitaFisc         SMALLINT NOT NULL DEFAULT 0,
    FlNonFatturare       SMALLINT NOT NULL DEFAULT 0,
    KOffertaR            INTEGER NOT NULL DEFAULT 0,
    FlSaldoRigo          SMALLINT NOT NULL DEFAULT 0,
    QuantitaSaldo        NUMERIC(19,6) NOT NULL DEFAULT 0,
    Stato                SMALLINT NOT NULL DEFAULT 0
)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_InterventiR_Testa ON PAST_InterventiR (KInterventiT, NumOrdine)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_InterventiR_RigaContratto ON PAST_InterventiR (KContrattiR)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_InterventiR_RigaImpianto ON PAST_InterventiR (KImpiantiR)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_InterventiR_RigaChiamata ON PAST_InterventiR (KChiamateR)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_InterventiR_Offerta ON PAST_InterventiR (KOffertaR)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_InterventiR_Tecnico ON PAST_InterventiR (IdTecnico)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_InterventiR_Prodotto ON PAST_InterventiR (IdProdotto)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_InterventiR_KChiamateT ON PAST_InterventiR (KChiamateT)
GO

-- totals records of an intervention, rewritten on every save
CREATE TABLE IF NOT EXISTS PAST_InterventiTot (
    KInterventiT     INTEGER NOT NULL DEFAULT 0,
    TipoRecord       VARCHAR(3) NOT NULL,
    Progressivo      INTEGER NOT NULL,
    FlTipoDocumento  SMALLINT NOT NULL DEFAULT 0,
    Codice           VARCHAR(22) DEFAULT '',
    Importo1         NUMERIC(19,6) NOT NULL DEFAULT 0,
    Importo2         NUMERIC(19,6) NOT NULL DEFAULT 0,
    Importo3         NUMERIC(19,6) NOT NULL DEFAULT 0,
    Controvalore1    NUMERIC(19,6) NOT NULL DEFAULT 0,
    Controvalore2    NUMERIC(19,6) NOT NULL DEFAULT 0,
    Controvalore3    NUMERIC(19,6) NOT NULL DEFAULT 0,
    Data             TEXT,
    NumRata          INTEGER NOT NULL DEFAULT 0,
    DataInizio       TEXT,
    DataFine         TEXT,
    PRIMARY KEY (KInterventiT, TipoRecord, Progressivo)
)
GO

-- technicians and operators
CREATE TABLE IF NOT EXISTS PAST_Tecnici (
    IdTecnico            VARCHAR(6) NOT NULL,
    DsTecnico            VARCHAR(50) DEFAULT '',
    IdOperatore          SMALLINT NOT NULL DEFAULT 0,
    IdGruppo             VARCHAR(8) DEFAULT '',
    IdReparto            INTEGER NOT NULL DEFAULT 0,
    IdContoCCR           VARCHAR(15) DEFAULT '',
    IdVoceCR             VARCHAR(15) DEFAULT '',
    IdCalendario         VARCHAR(6) DEFAULT '',
    Turno                VARCHAR(1) DEFAULT '',
    IdMagazzino          INTEGER NOT NULL DEFAULT 0,
    EMail                VARCHAR(50) DEFAULT '',
    EmailAgg             TEXT DEFAULT '',
    Telefono1            VARCHAR(25) DEFAULT '',
    TelCellulare         VARCHAR(25) DEFAULT '',
    SigFiscale           VARCHAR(15) DEFAULT '',
    FlAmministratore     SMALLINT NOT NULL DEFAULT 0,
    FlCentralino         SMALLINT NOT NULL DEFAULT 0,
    FlGruppo             SMALLINT NOT NULL DEFAULT 0,
    FlRicEmail           SMALLINT NOT NULL DEFAULT 0,
    FlPopUpScadContr     SMALLINT NOT NULL DEFAULT 0,
    FlPopUpScadGaranzie  SMALLINT NOT NULL DEFAULT 0,
    FlPopUpChiApe        SMALLINT NOT NULL DEFAULT 0,
    FlUtilizzo           SMALLINT NOT NULL DEFAULT 0,
    PRIMARY KEY (IdTecnico)
)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_Tecnici_Operatore ON PAST_Tecnici (IdOperatore)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_Tecnici_Gruppo ON PAST_Tecnici (IdGruppo)
GO

-- intervention types
CREATE TABLE IF NOT EXISTS PAST_TipIntervT (
    KTipoInterventoT   INTEGER PRIMARY KEY AUTOINCREMENT,
    IdTipoIntervento   VARCHAR(22) DEFAULT '',
    DsTipoIntervento   VARCHAR(50) DEFAULT '',
    FlFatturare        SMALLINT NOT NULL DEFAULT 0,
    DurataPre          NUMERIC(19,6) NOT NULL DEFAULT 0,
    IdTipoInterEsteso  VARCHAR(5) DEFAULT '',
    FlGeneraMovMag     SMALLINT NOT NULL DEFAULT 0,
    IdCausaleMaga      VARCHAR(3) DEFAULT '',
    IdMagazzino        INTEGER NOT NULL DEFAULT 0,
    Serie              SMALLINT NOT NULL DEFAULT 0,
    FlUtilizzo         SMALLINT NOT NULL DEFAULT 0
)
GO

CREATE UNIQUE INDEX IF NOT EXISTS UX_PAST_TipIntervT_Codice ON PAST_TipIntervT (IdTipoIntervento COLLATE NOCASE)
GO

-- default rows of an intervention type
CREATE TABLE IF NOT EXISTS PAST_TipIntervR (
    KTipoInterventoR  INTEGER PRIMARY KEY AUTOINCREMENT,
    KTipoInterventoT  INTEGER NOT NULL DEFAULT 0,
    NumOrdine         INTEGER NOT NULL DEFAULT 0,
    TipoRigo          SMALLINT NOT NULL DEFAULT 0,
    IdProdotto        VARCHAR(22) DEFAULT '',
    DsCodProdotto     VARCHAR(22) DEFAULT '',
    Descrizione       VARCHAR(60) DEFAULT '',
    Note01            TEXT DEFAULT '',
    IdUm              VARCHAR(3) DEFAULT '',
    Quantita          NUMERIC(19,6) NOT NULL DEFAULT 0,
    Durata            NUMERIC(19,6) NOT NULL DEFAULT 0,
    Prezzo            NUMERIC(19,6) NOT NULL DEFAULT 0,
    CatRiga           SMALLINT NOT NULL DEFAULT 0,
    Stato             SMALLINT NOT NULL DEFAULT 0
)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_TipIntervR_Testa ON PAST_TipIntervR (KTipoInterventoT, NumOrdine)
GO

-- maintenance scheme templates
CREATE TABLE IF NOT EXISTS PAST_SchInterventiT (
    KSchemaT     INTEGER PRIMARY KEY AUTOINCREMENT,
    IdSchema     SMALLINT NOT NULL DEFAULT 0,
    DsSchema     VARCHAR(50) DEFAULT '',
    Riferimento  VARCHAR(1) DEFAULT ''
)
GO

CREATE UNIQUE INDEX IF NOT EXISTS UX_PAST_SchInterventiT_Schema ON PAST_SchInterventiT (IdSchema)
GO

-- jobs of a maintenance scheme
CREATE TABLE IF NOT EXISTS PAST_SchInterventiR (
    KSchemaR            INTEGER PRIMARY KEY AUTOINCREMENT,
    KSchemaT            INTEGER NOT NULL DEFAULT 0,
    NumOrdine           INTEGER NOT NULL DEFAULT 0,
    IdTipoIntervento    VARCHAR(22) DEFAULT '',
    IdTecnico           VARCHAR(6) DEFAULT '',
    FlTipoDataIniziale  SMALLINT NOT NULL DEFAULT 0,
    FlGi_Me_An          VARCHAR(1) DEFAULT '',
    Ritardo             INTEGER NOT NULL DEFAULT 0,
    Periodicita         INTEGER NOT NULL DEFAULT 0,
    FlTipoPeriodicita   VARCHAR(1) DEFAULT '',
    NrInterventi        INTEGER NOT NULL DEFAULT 0,
    GGInizio            INTEGER NOT NULL DEFAULT 0,
    MMInizio            INTEGER NOT NULL DEFAULT 0,
    GGFine              INTEGER NOT NULL DEFAULT 0,
    MMFine              INTEGER NOT NULL DEFAULT 0,
    FlTipoDataFinale    SMALLINT NOT NULL DEFAULT 0,
    Stato               SMALLINT NOT NULL DEFAULT 0
)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_SchInterventiR_Testa ON PAST_SchInterventiR (KSchemaT, NumOrdine)
GO

-- working calendars
CREATE TABLE IF NOT EXISTS PAST_CalendarioT (
    KCalendariT   INTEGER PRIMARY KEY AUTOINCREMENT,
    IdCalendario  VARCHAR(6) DEFAULT '',
    DsCalendario  VARCHAR(50) DEFAULT '',
    FlLunedi      SMALLINT NOT NULL DEFAULT 0,
    FlMartedi     SMALLINT NOT NULL DEFAULT 0,
    FlMercoledi   SMALLINT NOT NULL DEFAULT 0,
    FlGiovedi     SMALLINT NOT NULL DEFAULT 0,
    FlVenerdi     SMALLINT NOT NULL DEFAULT 0,
    FlSabato      SMALLINT NOT NULL DEFAULT 0,
    FlDomenica    SMALLINT NOT NULL DEFAULT 0,
    T1MDa         VARCHAR(5) DEFAULT '',
    T1MA          VARCHAR(5) DEFAULT '',
    T1PDa         VARCHAR(5) DEFAULT '',
    T1PA          VARCHAR(5) DEFAULT '',
    T2MDa         VARCHAR(5) DEFAULT '',
    T2MA          VARCHAR(5) DEFAULT '',
    T2PDa         VARCHAR(5) DEFAULT '',
    T2PA          VARCHAR(5) DEFAULT '',
    T3MDa         VARCHAR(5) DEFAULT '',
    T3MA          VARCHAR(5) DEFAULT '',
    T3PDa         VARCHAR(5) DEFAULT '',
    T3PA          VARCHAR(5) DEFAULT '',
    DurataT1      NUMERIC(19,6) NOT NULL DEFAULT 0,
    DurataT2      NUMERIC(19,6) NOT NULL DEFAULT 0,
    DurataT3      NUMERIC(19,6) NOT NULL DEFAULT 0,
    IdFestivita   VARCHAR(3) DEFAULT '',
    FlUtilizzo    SMALLINT NOT NULL DEFAULT 0
)
GO

CREATE UNIQUE INDEX IF NOT EXISTS UX_PAST_CalendarioT_Codice ON PAST_CalendarioT (IdCalendario)
GO

-- days off of a calendar
CREATE TABLE IF NOT EXISTS PAST_CalendarioR (
    KCalendariR  INTEGER PRIMARY KEY AUTOINCREMENT,
    KCalendariT  INTEGER NOT NULL DEFAULT 0,
    NumOrdine    INTEGER NOT NULL DEFAULT 0,
    Data         TEXT,
    Descrizione  VARCHAR(50) DEFAULT '',
    FlFerie      SMALLINT NOT NULL DEFAULT 0,
    FlPermesso   SMALLINT NOT NULL DEFAULT 0,
    Stato        SMALLINT NOT NULL DEFAULT 0
)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_CalendarioR_Testa ON PAST_CalendarioR (KCalendariT, NumOrdine)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_CalendarioR_Data ON PAST_CalendarioR (KCalendariT, Data)
GO

-- holiday lists
CREATE TABLE IF NOT EXISTS PAST_FestivitaT (
    KFestivitaT  INTEGER PRIMARY KEY AUTOINCREMENT,
    IdFestivita  VARCHAR(3) DEFAULT '',
    DsFestivita  VARCHAR(50) DEFAULT '',
    FlUtilizzo   SMALLINT NOT NULL DEFAULT 0
)
GO

CREATE UNIQUE INDEX IF NOT EXISTS UX_PAST_FestivitaT_Codice ON PAST_FestivitaT (IdFestivita)
GO

-- holidays of a list (day and month recur every year)
CREATE TABLE IF NOT EXISTS PAST_FestivitaR (
    KFestivitaR  INTEGER PRIMARY KEY AUTOINCREMENT,
    KFestivitaT  INTEGER NOT NULL DEFAULT 0,
    NumOrdine    INTEGER NOT NULL DEFAULT 0,
    Data         TEXT,
    Descrizione  VARCHAR(50) DEFAULT '',
    Stato        SMALLINT NOT NULL DEFAULT 0
)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_FestivitaR_Testa ON PAST_FestivitaR (KFestivitaT, NumOrdine)
GO

-- single holiday dates used by contract schedules
CREATE TABLE IF NOT EXISTS PAST_DateFestivita (
    Data         TEXT NOT NULL,
    DsFestivita  VARCHAR(50) DEFAULT '',
    PRIMARY KEY (Data)
)
GO

-- fault types
CREATE TABLE IF NOT EXISTS PAST_TipiGuasto (
    IdTipoGuasto    VARCHAR(3) NOT NULL,
    DsTipoGuasto    VARCHAR(50) DEFAULT '',
    kPostIN         INTEGER NOT NULL DEFAULT 0,
    kTrasferimento  INTEGER NOT NULL DEFAULT 0,
    FlStatoTrf      SMALLINT NOT NULL DEFAULT 0,
    FlUtilizzo      SMALLINT NOT NULL DEFAULT 0,
    PRIMARY KEY (IdTipoGuasto)
)
GO

-- places of intervention
CREATE TABLE IF NOT EXISTS PAST_Ubicazioni (
    IdUbicazione    VARCHAR(5) NOT NULL,
    DsUbicazione    VARCHAR(50) DEFAULT '',
    kPostIN         INTEGER NOT NULL DEFAULT 0,
    kTrasferimento  INTEGER NOT NULL DEFAULT 0,
    FlUtilizzo      SMALLINT NOT NULL DEFAULT 0,
    PRIMARY KEY (IdUbicazione)
)
GO

-- operator groups
CREATE TABLE IF NOT EXISTS PAST_Gruppi (
    IdGruppo    VARCHAR(8) NOT NULL,
    DsGruppo    VARCHAR(40) DEFAULT '',
    FlUtilizzo  SMALLINT NOT NULL DEFAULT 0,
    PRIMARY KEY (IdGruppo)
)
GO

-- installation states found at an intervention
CREATE TABLE IF NOT EXISTS PAST_StatoImpInt (
    IdStatoImpInt  VARCHAR(5) NOT NULL,
    DsStatoImpInt  VARCHAR(50) DEFAULT '',
    FlUtilizzo     SMALLINT NOT NULL DEFAULT 0,
    PRIMARY KEY (IdStatoImpInt)
)
GO

-- apparatus codes
CREATE TABLE IF NOT EXISTS PAST_Apparati (
    IdApparato      VARCHAR(22) NOT NULL,
    DsApparato      VARCHAR(60) DEFAULT '',
    kPostIN         INTEGER NOT NULL DEFAULT 0,
    kTrasferimento  INTEGER NOT NULL DEFAULT 0,
    FlUtilizzo      SMALLINT NOT NULL DEFAULT 0,
    PRIMARY KEY (IdApparato)
)
GO

-- model codes
CREATE TABLE IF NOT EXISTS PAST_Modelli (
    IdModello       VARCHAR(22) NOT NULL,
    DsModello       VARCHAR(60) DEFAULT '',
    kPostIN         INTEGER NOT NULL DEFAULT 0,
    kTrasferimento  INTEGER NOT NULL DEFAULT 0,
    FlUtilizzo      SMALLINT NOT NULL DEFAULT 0,
    PRIMARY KEY (IdModello)
)
GO

-- document numbering: one record per document type, year and series
CREATE TABLE IF NOT EXISTS PAST_ProtDoc (
    FlTipoDocumento  SMALLINT NOT NULL DEFAULT 0,
    Anno             SMALLINT NOT NULL DEFAULT 0,
    Serie            SMALLINT NOT NULL DEFAULT 0,
    Progressivo      INTEGER NOT NULL DEFAULT 0,
    DataUltDocum     TEXT
)
GO

CREATE UNIQUE INDEX IF NOT EXISTS UX_PAST_ProtDoc_Chiave ON PAST_ProtDoc (FlTipoDocumento, Anno, Serie)
GO

-- progressive numbers of the files stored in the documents folder
CREATE TABLE IF NOT EXISTS PAST_ProgrDocu (
    IdSigla      VARCHAR(10) NOT NULL,
    Progressivo  INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (IdSigla)
)
GO

-- extra data of a customer or destination (travel, copy address)
CREATE TABLE IF NOT EXISTS PAST_DatiCliDes (
    IdContoTp       VARCHAR(2) NOT NULL,
    IdConto         VARCHAR(8) NOT NULL,
    IdDestinazione  SMALLINT NOT NULL,
    EmailCC         TEXT DEFAULT '',
    FlZonaTraffico  SMALLINT NOT NULL DEFAULT 0,
    FlDaCap         SMALLINT NOT NULL DEFAULT 0,
    Trasferta       NUMERIC(19,6) NOT NULL DEFAULT 0,
    Prezzo          NUMERIC(19,6) NOT NULL DEFAULT 0,
    PRIMARY KEY (IdContoTp, IdConto, IdDestinazione)
)
GO

-- service calls
CREATE TABLE IF NOT EXISTS PAST_ChiamateT (
    KChiamateT        INTEGER PRIMARY KEY AUTOINCREMENT,
    IdChiamata        INTEGER NOT NULL DEFAULT 0,
    Data              TEXT,
    Anno              SMALLINT NOT NULL DEFAULT 0,
    OraInizio         VARCHAR(5) DEFAULT '',
    OraFine           VARCHAR(5) DEFAULT '',
    IdContoTp         VARCHAR(2) DEFAULT '',
    IdConto           VARCHAR(8) DEFAULT '',
    TipoCl            SMALLINT NOT NULL DEFAULT 0,
    IdDestinazione    SMALLINT NOT NULL DEFAULT 0,
    IdContatto        SMALLINT NOT NULL DEFAULT 0,
    RifCliente        TEXT DEFAULT '',
    DatiDestinazione  TEXT DEFAULT '',
    IdTipoChiamata    VARCHAR(3) DEFAULT '',
    IdTipoMez         VARCHAR(5) DEFAULT '',
    IdOggetto         VARCHAR(5) DEFAULT '',
    DsOggetto1        VARCHAR(50) DEFAULT '',
    DsOggetto2        VARCHAR(50) DEFAULT '',
    NoteChiamata      TEXT DEFAULT '',
    IdGruppo          VARCHAR(8) DEFAULT '',
    IdTecnicoRic      VARCHAR(6) DEFAULT '',
    IdTecnico         VARCHAR(6) DEFAULT '',
    IdTecnicoAtt      VARCHAR(6) DEFAULT '',
    FlChiusa          SMALLINT NOT NULL DEFAULT 0,
    IdStatoChi        SMALLINT NOT NULL DEFAULT 0,
    FlSollecito       SMALLINT NOT NULL DEFAULT 0,
    DataChi           TEXT,
    OraChi            VARCHAR(5) DEFAULT '',
    DataScad          TEXT,
    KMovimentiColl    SMALLINT NOT NULL DEFAULT 0,
    KChiamateTColl    INTEGER NOT NULL DEFAULT 0,
    FlRichiamare      SMALLINT NOT NULL DEFAULT 0,
    FlTipoChiamata    SMALLINT NOT NULL DEFAULT 0,
    FlPrenIntervento  SMALLINT NOT NULL DEFAULT 0,
    IdTipoIntervento  VARCHAR(22) DEFAULT '',
    IdTipoGuasto      VARCHAR(3) DEFAULT '',
    IdUbicazione      VARCHAR(5) DEFAULT '',
    DurataPre         NUMERIC(19,6) NOT NULL DEFAULT 0,
    NoteIntervento    TEXT DEFAULT '',
    DataPrev          TEXT,
    DataInter         TEXT,
    DataIntervento    TEXT,
    IdIntervento      INTEGER NOT NULL DEFAULT 0,
    KInterventiT      INTEGER NOT NULL DEFAULT 0,
    KImpiantiT        INTEGER NOT NULL DEFAULT 0,
    KContrattiT       INTEGER NOT NULL DEFAULT 0,
    IdArgome          VARCHAR(10) DEFAULT '',
    IdSottoArg        VARCHAR(10) DEFAULT '',
    NoteKnowledge     TEXT DEFAULT '',
    IdProgetto        VARCHAR(15) DEFAULT '',
    IdUtente          VARCHAR(20) DEFAULT ''
)
GO

CREATE UNIQUE INDEX IF NOT EXISTS UX_PAST_ChiamateT_Numero ON PAST_ChiamateT (Anno, IdChiamata)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_ChiamateT_Data ON PAST_ChiamateT (Data)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_ChiamateT_Conto ON PAST_ChiamateT (IdContoTp, IdConto, IdDestinazione)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_ChiamateT_Aperte ON PAST_ChiamateT (FlChiusa, IdTecnicoAtt)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_ChiamateT_Gruppo ON PAST_ChiamateT (IdGruppo)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_ChiamateT_Intervento ON PAST_ChiamateT (KInterventiT)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_ChiamateT_Impianto ON PAST_ChiamateT (KImpiantiT)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_ChiamateT_Contratto ON PAST_ChiamateT (KContrattiT)
GO

-- products and faults reported on a call
CREATE TABLE IF NOT EXISTS PAST_ChiamateR (
    KChiamateR           INTEGER PRIMARY KEY AUTOINCREMENT,
    KChiamateT           INTEGER NOT NULL DEFAULT 0,
    NumOrdine            INTEGER NOT NULL DEFAULT 0,
    TipoRigo             SMALLINT NOT NULL DEFAULT 0,
    IdProdotto           VARCHAR(22) DEFAULT '',
    DsCodProdotto        VARCHAR(22) DEFAULT '',
    Descrizione          VARCHAR(60) DEFAULT '',
    Note01               TEXT DEFAULT '',
    MatricolaProduttore  VARCHAR(40) DEFAULT '',
    CodInterno           VARCHAR(40) DEFAULT '',
    DescrizioneGuasto    TEXT DEFAULT '',
    FlIntervento         SMALLINT NOT NULL DEFAULT 0,
    KImpiantiR           INTEGER NOT NULL DEFAULT 0,
    KContrattiR          INTEGER NOT NULL DEFAULT 0
)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_ChiamateR_Testa ON PAST_ChiamateR (KChiamateT, NumOrdine)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_ChiamateR_KImpiantiR ON PAST_ChiamateR (KImpiantiR)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_ChiamateR_KContrattiR ON PAST_ChiamateR (KContrattiR)
GO

-- call movements (event history)
CREATE TABLE IF NOT EXISTS PAST_ChiamateD (
    KChiamateD     INTEGER PRIMARY KEY AUTOINCREMENT,
    KChiamateT     INTEGER NOT NULL DEFAULT 0,
    DataMov        TEXT,
    OraMov         VARCHAR(5) DEFAULT '',
    IdTecnico      VARCHAR(6) DEFAULT '',
    RifClienti     TEXT DEFAULT '',
    IdTipoMez      VARCHAR(5) DEFAULT '',
    IdEsito        VARCHAR(5) DEFAULT '',
    IdStatoChi     SMALLINT NOT NULL DEFAULT 0,
    IdOggetto      VARCHAR(5) DEFAULT '',
    DsOggetto1     VARCHAR(50) DEFAULT '',
    DsOggetto2     VARCHAR(50) DEFAULT '',
    FlInoltro      SMALLINT NOT NULL DEFAULT 0,
    IdTecnicoIno   VARCHAR(6) DEFAULT '',
    FlSollecito    SMALLINT NOT NULL DEFAULT 0,
    DataScad       TEXT,
    NoteInt        TEXT DEFAULT '',
    Flemail        SMALLINT NOT NULL DEFAULT 0,
    IdArgome       VARCHAR(10) DEFAULT '',
    IdSottoArg     VARCHAR(10) DEFAULT '',
    NoteKnowledge  TEXT DEFAULT '',
    OraIni         NUMERIC(9,2) NOT NULL DEFAULT 0,
    OraFin         NUMERIC(9,2) NOT NULL DEFAULT 0,
    Durata         NUMERIC(19,6) NOT NULL DEFAULT 0
)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_ChiamateD_Testa ON PAST_ChiamateD (KChiamateT, DataMov, OraMov)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_ChiamateD_Data ON PAST_ChiamateD (DataMov, IdTecnico)
GO

-- call types
CREATE TABLE IF NOT EXISTS PAST_TipiChiamata (
    IdTipoChiamata  VARCHAR(3) NOT NULL,
    DsTipoChiamata  VARCHAR(50) DEFAULT '',
    kPostIN         INTEGER NOT NULL DEFAULT 0,
    kTrasferimento  INTEGER NOT NULL DEFAULT 0,
    FlStatoTrf      SMALLINT NOT NULL DEFAULT 0,
    FlUtilizzo      SMALLINT NOT NULL DEFAULT 0,
    PRIMARY KEY (IdTipoChiamata)
)
GO

-- call states
CREATE TABLE IF NOT EXISTS PAST_StatoChi (
    IdStatoChi  SMALLINT NOT NULL,
    DsStatoChi  VARCHAR(50) DEFAULT '',
    FlChiusa    SMALLINT NOT NULL DEFAULT 0,
    FlUtilizzo  SMALLINT NOT NULL DEFAULT 0,
    PRIMARY KEY (IdStatoChi)
)
GO

-- communication means
CREATE TABLE IF NOT EXISTS PAST_TipoMez (
    IdTipoMez       VARCHAR(5) NOT NULL,
    DsTipoMez       VARCHAR(40) DEFAULT '',
    kPostIN         INTEGER NOT NULL DEFAULT 0,
    FlUtilizzo      SMALLINT NOT NULL DEFAULT 0,
    FlTipoChiamata  SMALLINT NOT NULL DEFAULT 0,
    PRIMARY KEY (IdTipoMez)
)
GO

-- call objects
CREATE TABLE IF NOT EXISTS PAST_Oggetti (
    IdOggetto         VARCHAR(5) NOT NULL,
    DsOggetto         VARCHAR(50) DEFAULT '',
    DsAggiuntiva      VARCHAR(50) DEFAULT '',
    FlUtilizzo        SMALLINT NOT NULL DEFAULT 0,
    IdUbicazione      VARCHAR(5) DEFAULT '',
    IdTipoIntervento  VARCHAR(22) DEFAULT '',
    FlEmail           SMALLINT NOT NULL DEFAULT 0,
    Tempistica        SMALLINT NOT NULL DEFAULT 0,
    PRIMARY KEY (IdOggetto)
)
GO

-- call outcomes
CREATE TABLE IF NOT EXISTS PAST_EsitoChi (
    IdEsito       VARCHAR(5) NOT NULL,
    DsEsisto      VARCHAR(50) DEFAULT '',
    DsAggiuntiva  VARCHAR(50) DEFAULT '',
    FlUtilizzo    SMALLINT NOT NULL DEFAULT 0,
    IdStatoChi    SMALLINT NOT NULL DEFAULT 0,
    PRIMARY KEY (IdEsito)
)
GO

-- knowledge-base topics
CREATE TABLE IF NOT EXISTS PAST_ArgomeK (
    IdArgome        VARCHAR(10) NOT NULL,
    DsArgome        VARCHAR(50) DEFAULT '',
    kPostIN         INTEGER NOT NULL DEFAULT 0,
    kTrasferimento  INTEGER NOT NULL DEFAULT 0,
    FlUtilizzo      SMALLINT NOT NULL DEFAULT 0,
    PRIMARY KEY (IdArgome)
)
GO

-- knowledge-base sub-topics
CREATE TABLE IF NOT EXISTS PAST_SottoArgK (
    IdSottoArg  VARCHAR(10) NOT NULL,
    DsSottoK    VARCHAR(50) DEFAULT '',
    FlUtilizzo  SMALLINT NOT NULL DEFAULT 0,
    PRIMARY KEY (IdSottoArg)
)
GO

-- companies enabled for the switchboard
CREATE TABLE IF NOT EXISTS PAST_DitteCentr (
    IdDitta         VARCHAR(4) NOT NULL,
    DsDitta         VARCHAR(30) DEFAULT '',
    NomeServer      VARCHAR(50) DEFAULT '',
    Utente          VARCHAR(50) DEFAULT '',
    Password        VARCHAR(50) DEFAULT '',
    IdTipoChiamata  VARCHAR(3) DEFAULT '',
    IdTipoMez       VARCHAR(5) DEFAULT '',
    IdOggetto       VARCHAR(5) DEFAULT '',
    IdTipoGuasto    VARCHAR(3) DEFAULT '',
    PRIMARY KEY (IdDitta)
)
GO

-- installation heads
CREATE TABLE IF NOT EXISTS PAST_ImpiantiT (
    KImpiantiT          INTEGER PRIMARY KEY AUTOINCREMENT,
    Anno                SMALLINT NOT NULL DEFAULT 0,
    Serie               SMALLINT NOT NULL DEFAULT 0,
    IdImpianto          VARCHAR(8) DEFAULT '',
    Data                TEXT,
    DsImpianto          VARCHAR(50) DEFAULT '',
    DsImpiantoAgg       VARCHAR(50) DEFAULT '',
    IdContoTp           VARCHAR(2) DEFAULT '',
    IdConto             VARCHAR(8) DEFAULT '',
    FlTipoDest          SMALLINT NOT NULL DEFAULT 0,
    IdDestinazione      SMALLINT NOT NULL DEFAULT 0,
    ConsegnaMerce       TEXT DEFAULT '',
    IdTipoImpianto      VARCHAR(3) DEFAULT '',
    Responsabile        VARCHAR(50) DEFAULT '',
    Distanza            SMALLINT NOT NULL DEFAULT 0,
    Note                TEXT DEFAULT '',
    IdTecnico           VARCHAR(6) DEFAULT '',
    IdAgente1           VARCHAR(3) DEFAULT '',
    IdAgente2           VARCHAR(3) DEFAULT '',
    KContrattiT         INTEGER NOT NULL DEFAULT 0,
    IdSchema            SMALLINT NOT NULL DEFAULT 0,
    FlSchemaRighe       SMALLINT NOT NULL DEFAULT 0,
    DataUltIntervento   TEXT,
    NumUltInt           INTEGER NOT NULL DEFAULT 0,
    AnnoUltInt          SMALLINT NOT NULL DEFAULT 0,
    DataProsIntervento  TEXT,
    NumProsInt          INTEGER NOT NULL DEFAULT 0,
    AnnoProsInt         SMALLINT NOT NULL DEFAULT 0
)
GO

CREATE UNIQUE INDEX IF NOT EXISTS UX_PAST_ImpiantiT_Numero ON PAST_ImpiantiT (Anno, Serie, IdImpianto)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_ImpiantiT_Conto ON PAST_ImpiantiT (IdContoTp, IdConto, IdDestinazione)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_ImpiantiT_Contratto ON PAST_ImpiantiT (KContrattiT)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_ImpiantiT_Tipo ON PAST_ImpiantiT (IdTipoImpianto)
GO

-- installed articles
CREATE TABLE IF NOT EXISTS PAST_ImpiantiR (
    KImpiantiR           INTEGER PRIMARY KEY AUTOINCREMENT,
    KImpiantiT           INTEGER NOT NULL DEFAULT 0,
    NumOrdine            INTEGER NOT NULL DEFAULT 0,
    IdContoTp            VARCHAR(2) DEFAULT '',
    IdConto              VARCHAR(8) DEFAULT '',
    IdDestinazione       SMALLINT NOT NULL DEFAULT 0,
    TipoRigo             SMALLINT NOT NULL DEFAULT 0,
    IdProdotto           VARCHAR(22) DEFAULT '',
    DsCodProdotto        VARCHAR(22) DEFAULT '',
    Descrizione          VARCHAR(60) DEFAULT '',
    IdUm                 VARCHAR(3) DEFAULT '',
    Quantita             NUMERIC(19,6) NOT NULL DEFAULT 0,
    NoteRiga             TEXT DEFAULT '',
    Note01               TEXT DEFAULT '',
    MatricolaProduttore  VARCHAR(40) DEFAULT '',
    CodInterno           VARCHAR(40) DEFAULT '',
    DataInstallazione    TEXT,
    DataObsolescenza     TEXT,
    DataScGaranzia       TEXT,
    DataScGaranziaFb     TEXT,
    Fabbricante          VARCHAR(30) DEFAULT '',
    IdFornitore          VARCHAR(8) DEFAULT '',
    IdSchema             SMALLINT NOT NULL DEFAULT 0,
    KContrattiT          INTEGER NOT NULL DEFAULT 0,
    ContatoreBN_P        INTEGER NOT NULL DEFAULT 0,
    ContatoreBN_A        INTEGER NOT NULL DEFAULT 0,
    ContatoreBN_PD       TEXT,
    ContatoreBN_AD       TEXT,
    ContatoreCO_P        INTEGER NOT NULL DEFAULT 0,
    ContatoreCO_A        INTEGER NOT NULL DEFAULT 0,
    ContatoreCO_PD       TEXT,
    ContatoreCO_AD       TEXT,
    DataUltVF            TEXT,
    DataUltVF_p          TEXT,
    AzzeramCRF_P         INTEGER NOT NULL DEFAULT 0,
    AzzeramCRF_A         INTEGER NOT NULL DEFAULT 0,
    FlAssistenzaHW       SMALLINT NOT NULL DEFAULT 0,
    FlAssistenzaSW       SMALLINT NOT NULL DEFAULT 0,
    FlStampaFatt         SMALLINT NOT NULL DEFAULT 0,
    Documento            VARCHAR(50) DEFAULT '',
    FlTipoDocumento      SMALLINT NOT NULL DEFAULT 0,
    KTestaDoc            INTEGER NOT NULL DEFAULT 0,
    KRigoDoc             INTEGER NOT NULL DEFAULT 0,
    FlElaborata          SMALLINT NOT NULL DEFAULT 0,
    NumUltInt            INTEGER NOT NULL DEFAULT 0,
    AnnoUltInt           SMALLINT NOT NULL DEFAULT 0,
    DataUltIntervento    TEXT,
    NumProsInt           INTEGER NOT NULL DEFAULT 0,
    AnnoProsInt          SMALLINT NOT NULL DEFAULT 0,
    DataProsIntervento   TEXT
)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_ImpiantiR_Testa ON PAST_ImpiantiR (KImpiantiT, NumOrdine)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_ImpiantiR_Contratto ON PAST_ImpiantiR (KContrattiT)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_ImpiantiR_Matricola ON PAST_ImpiantiR (IdProdotto, MatricolaProduttore)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_ImpiantiR_CodInterno ON PAST_ImpiantiR (IdProdotto, CodInterno)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_ImpiantiR_Garanzia ON PAST_ImpiantiR (DataScGaranzia)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_ImpiantiR_Documento ON PAST_ImpiantiR (FlTipoDocumento, KTestaDoc, KRigoDoc)
GO

-- installation types
CREATE TABLE IF NOT EXISTS PAST_TipiImpianto (
    IdTipoImpianto   VARCHAR(3) NOT NULL,
    DsTipoImpianto   VARCHAR(50) DEFAULT '',
    GiorniAvviso     SMALLINT NOT NULL DEFAULT 0,
    kPostIN          INTEGER NOT NULL DEFAULT 0,
    FlStatoTrf       SMALLINT NOT NULL DEFAULT 0,
    kTrasferimento   INTEGER NOT NULL DEFAULT 0,
    FlUtilizzo       SMALLINT NOT NULL DEFAULT 0,
    FlGestContratti  SMALLINT NOT NULL DEFAULT 0,
    SerieImpianto    SMALLINT NOT NULL DEFAULT 0,
    PRIMARY KEY (IdTipoImpianto)
)
GO

-- article category to installation type
CREATE TABLE IF NOT EXISTS PAST_CategTipiImp (
    IdCategoria     VARCHAR(8) NOT NULL,
    IdTipoImpianto  VARCHAR(3) DEFAULT '',
    Descrizione     VARCHAR(50) DEFAULT '',
    kPostIN         INTEGER NOT NULL DEFAULT 0,
    FlStatoTrf      SMALLINT NOT NULL DEFAULT 0,
    FlUtilizzo      SMALLINT NOT NULL DEFAULT 0,
    PRIMARY KEY (IdCategoria)
)
GO

-- stored mail texts
CREATE TABLE IF NOT EXISTS PAST_TestiEmail (
    IdTesto     VARCHAR(8) NOT NULL,
    DsTesto     VARCHAR(50) DEFAULT '',
    Oggetto     TEXT DEFAULT '',
    Corpo       TEXT DEFAULT '',
    FlUtilizzo  SMALLINT NOT NULL DEFAULT 0,
    kPostIN     INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (IdTesto)
)
GO

-- customers' internet domains
CREATE TABLE IF NOT EXISTS PAST_Domini (
    IdConto            VARCHAR(8) DEFAULT '',
    Dominio            VARCHAR(60) NOT NULL,
    DataRegistrazione  TEXT,
    IdManteiner        VARCHAR(8) DEFAULT '',
    SpazioWeb          VARCHAR(20) DEFAULT '',
    NumCasellePosta    SMALLINT NOT NULL DEFAULT 0,
    ServerFTP          VARCHAR(50) DEFAULT '',
    AccountFTP         VARCHAR(50) DEFAULT '',
    PasswordFTP        VARCHAR(50) DEFAULT '',
    Stato              VARCHAR(20) DEFAULT '',
    FlStatistica       SMALLINT NOT NULL DEFAULT 0,
    AccountStat        VARCHAR(50) DEFAULT '',
    PasswordStat       VARCHAR(50) DEFAULT '',
    Note               TEXT DEFAULT '',
    FlUtilizzo         SMALLINT NOT NULL DEFAULT 0,
    DataDisdetta       TEXT,
    PRIMARY KEY (Dominio)
)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_Domini_Conto ON PAST_Domini (IdConto)
GO

-- mailboxes of a domain
CREATE TABLE IF NOT EXISTS PAST_Posta (
    Dominio      VARCHAR(60) NOT NULL,
    Ind_posta    VARCHAR(30) NOT NULL,
    Account      VARCHAR(50) DEFAULT '',
    PasswordAcc  VARCHAR(50) DEFAULT '',
    Pop          VARCHAR(50) DEFAULT '',
    Smtp         VARCHAR(50) DEFAULT '',
    PRIMARY KEY (Dominio, Ind_posta)
)
GO

-- registrant data of a domain
CREATE TABLE IF NOT EXISTS PAST_LAR (
    Dominio         VARCHAR(60) NOT NULL,
    FlPrivato       SMALLINT NOT NULL DEFAULT 0,
    NomeCog         VARCHAR(60) DEFAULT '',
    Indirizzo       VARCHAR(60) DEFAULT '',
    CodiceFiscale   VARCHAR(16) DEFAULT '',
    Telefono1       VARCHAR(25) DEFAULT '',
    TelFax          VARCHAR(25) DEFAULT '',
    LuogoNascita    VARCHAR(50) DEFAULT '',
    DataNascita     TEXT,
    RagioneSociale  VARCHAR(60) DEFAULT '',
    Indirizzo2      VARCHAR(60) DEFAULT '',
    PartitaIVA      VARCHAR(12) DEFAULT '',
    Telefono2       VARCHAR(25) DEFAULT '',
    TelFax2         VARCHAR(25) DEFAULT '',
    TipoAz          VARCHAR(20) DEFAULT '',
    Note            TEXT DEFAULT '',
    PRIMARY KEY (Dominio)
)
GO

-- letters lookup kept by the service object
CREATE TABLE IF NOT EXISTS PAST_Lettere (
    KLettera   INTEGER PRIMARY KEY AUTOINCREMENT,
    DsLettera  VARCHAR(50) DEFAULT ''
)
GO

-- installation-contract links, from the head and from the rows
DROP VIEW IF EXISTS vVESK_ImpiantiContratti
GO

CREATE VIEW vVESK_ImpiantiContratti AS
SELECT T.KImpiantiT, T.KContrattiT
FROM PAST_ImpiantiT T
WHERE T.KContrattiT <> 0
UNION
SELECT R.KImpiantiT, R.KContrattiT
FROM PAST_ImpiantiR R
WHERE R.KContrattiT <> 0
GO

-- intervention heads; this table also marks the module as installed
CREATE TABLE IF NOT EXISTS PAST_InterventiT (
    KInterventiT       INTEGER PRIMARY KEY AUTOINCREMENT,
    Data               TEXT,
    Anno               SMALLINT NOT NULL DEFAULT 0,
    IdIntervento       INTEGER NOT NULL DEFAULT 0,
    Ora                VARCHAR(5) DEFAULT '',
    IdUtente           VARCHAR(20) DEFAULT '',
    IdContoTp          VARCHAR(2) DEFAULT '',
    IdConto            VARCHAR(8) DEFAULT '',
    IdClienteTp        VARCHAR(2) DEFAULT '',
    IdCliente          VARCHAR(8) DEFAULT '',
    FlTipoDest         SMALLINT NOT NULL DEFAULT 0,
    IdDestinazione     SMALLINT NOT NULL DEFAULT 0,
    DatiDestinazione   TEXT DEFAULT '',
    IdDestinazioneAmm  SMALLINT NOT NULL DEFAULT 0,
    IdClienteFattTp    VARCHAR(2) DEFAULT '',
    IdClienteFatt      VARCHAR(8) DEFAULT '',
    IdContatto         SMALLINT NOT NULL DEFAULT 0,
    Referente          VARCHAR(50) DEFAULT '',
    IdZona             VARCHAR(3) DEFAULT '',
    IdAgente1          VARCHAR(3) DEFAULT '',
    IdAgente2          VARCHAR(3) DEFAULT '',
    IdPagamento        VARCHAR(3) DEFAULT '',
    ScontoPagamento    NUMERIC(19,6) NOT NULL DEFAULT 0,
    IdBanca            INTEGER NOT NULL DEFAULT 0,
    IdAgenzia          INTEGER NOT NULL DEFAULT 0,
    IdContoBonifici    VARCHAR(8) DEFAULT '',
    IdDivisa           VARCHAR(3) DEFAULT '',
    DataCambio         TEXT,
    Cambio             NUMERIC(19,6) NOT NULL DEFAULT 0,
    IdListino          VARCHAR(3) DEFAULT '',
    Sconto1            NUMERIC(19,6) NOT NULL DEFAULT 0,
    Sconto2            NUMERIC(19,6) NOT NULL DEFAULT 0,
    Sconto3            NUMERIC(19,6) NOT NULL DEFAULT 0,
    Sconto4            NUMERIC(19,6) NOT NULL DEFAULT 0,
    Sconto5            NUMERIC(19,6) NOT NULL DEFAULT 0,
    IdEsenzione        VARCHAR(3) DEFAULT '',
    KLettera           INTEGER NOT NULL DEFAULT 0,
    IdEsclusione       VARCHAR(3) DEFAULT '',
    IdProgetto         VARCHAR(15) DEFAULT '',
    NAMIdRiferimento   VARCHAR(15) DEFAULT '',
    IdTecnico          VARCHAR(6) DEFAULT '',
    IdTecnico2         VARCHAR(6) DEFAULT '',
    NrTecnici          SMALLINT NOT NULL DEFAULT 0,
    IdTipoIntervento   VARCHAR(22) DEFAULT '',
    IdTipoGuasto       VARCHAR(3) DEFAULT '',
    DsTipoGuasto       VARCHAR(50) DEFAULT '',
    NoteDifetto        TEXT DEFAULT '',
    Note               TEXT DEFAULT '',
    FlConfCliente      SMALLINT NOT NULL DEFAULT 0,
    FlFatto            SMALLINT NOT NULL DEFAULT 0,
    FlDaFatturare      SMALLINT NOT NULL DEFAULT 0,
    FlFatturaSospesa   SMALLINT NOT NULL DEFAULT 0,
    FlOrigine          SMALLINT NOT NULL DEFAULT 0,
    FlTipoIntervento   SMALLINT NOT NULL DEFAULT 0,
    FlDaGenerazione    SMALLINT NOT NULL DEFAULT 0,
    FlStatoRilev       SMALLINT NOT NULL DEFAULT 0,
    IdStatoImpInt      VARCHAR(5) DEFAULT '',
    DataPrev           TEXT,
    DataInter          TEXT,
    OraIni             NUMERIC(9,2) NOT NULL DEFAULT 0,
    OraFin             NUMERIC(9,2) NOT NULL DEFAULT 0,
    OraIniSec          NUMERIC(9,2) NOT NULL DEFAULT 0,
    OraFinSec          NUMERIC(9,2) NOT NULL DEFAULT 0,
    Durata             NUMERIC(19,6) NOT NULL DEFAULT 0,
    DurataPausa        NUMERIC(19,6) NOT NULL DEFAULT 0,
    DurataTotale       NUMERIC(19,6) NOT NULL DEFAULT 0,
    DurataPre          NUMERIC(19,6) NOT NULL DEFAULT 0,
    Trasferta          NUMERIC(19,6) NOT NULL DEFAULT 0,
    ValoreTrasferta    NUMERIC(19,6) NOT NULL DEFAULT 0,
    IdChiamata         INTEGER NOT NULL DEFAULT 0,
    AnnoChiamata       SMALLINT NOT NULL DEFAULT 0,
    KChiamateT         INTEGER NOT NULL DEFAULT 0,
    FlChiamataChiusa   SMALLINT NOT NULL DEFAULT 0,
    KContrattiT        INTEGER NOT NULL DEFAULT 0,
    KImpiantiT         INTEGER NOT NULL DEFAULT 0,
    GenDaImpianto      VARCHAR(8) DEFAULT '',
    GenDaRiga          INTEGER NOT NULL DEFAULT 0,
    IdApparato         VARCHAR(22) DEFAULT '',
    IdModello          VARCHAR(22) DEFAULT '',
    DsAccessorio       VARCHAR(60) DEFAULT '',
    DsMatricola        VARCHAR(60) DEFAULT '',
    Documento          VARCHAR(50) DEFAULT '',
    RifDocumento       VARCHAR(15) DEFAULT '',
    RifData            TEXT,
    NumDocLav          VARCHAR(15) DEFAULT '',
    DataDocLav         TEXT,
    FlAllegati         SMALLINT NOT NULL DEFAULT 0,
    DataAllegati       TEXT,
    FlBollino          SMALLINT NOT NULL DEFAULT 0,
    NumBollino         VARCHAR(15) DEFAULT '',
    IdTesto            VARCHAR(8) DEFAULT '',
    NumIntFatt         VARCHAR(8) DEFAULT '',
    FlTipoDocumento    SMALLINT NOT NULL DEFAULT -1,
    KTestaDoc          INTEGER NOT NULL DEFAULT 0,
    Numero             INTEGER NOT NULL DEFAULT 0,
    Serie              SMALLINT NOT NULL DEFAULT 0,
    DataDocumento      TEXT,
    KMovMag            INTEGER NOT NULL DEFAULT 0,
    ProtMagazzino      INTEGER NOT NULL DEFAULT 0,
    IdCausale          VARCHAR(3) DEFAULT ''
)
GO

CREATE UNIQUE INDEX IF NOT EXISTS UX_PAST_InterventiT_Numero ON PAST_InterventiT (Anno, IdIntervento)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_InterventiT_Data ON PAST_InterventiT (Data, IdIntervento)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_InterventiT_Chiamata ON PAST_InterventiT (KChiamateT)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_InterventiT_RifChiamata ON PAST_InterventiT (AnnoChiamata, IdChiamata)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_InterventiT_Contratto ON PAST_InterventiT (KContrattiT)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_InterventiT_Impianto ON PAST_InterventiT (KImpiantiT)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_InterventiT_Agenda ON PAST_InterventiT (DataInter, IdTecnico)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_InterventiT_Agenda2 ON PAST_InterventiT (DataInter, IdTecnico2)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_InterventiT_Conto ON PAST_InterventiT (IdContoTp, IdConto)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_InterventiT_Documento ON PAST_InterventiT (KTestaDoc)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_InterventiT_Tipo ON PAST_InterventiT (IdTipoIntervento)
GO

-- mail addresses of the accounts and of their destinations; reads the host tables
-- Clienti and Destinazioni, so it can be created only once the host schema exists
DROP VIEW IF EXISTS vVESK_anagrafiche
GO

CREATE VIEW vVESK_anagrafiche AS
SELECT C.IdContoTp, C.IdConto, CAST(0 AS SMALLINT) AS IdDestinazione, C.EMail
FROM Clienti C
WHERE C.EMail IS NOT NULL AND C.EMail <> ''
UNION ALL
SELECT D.IdContoTp, D.IdConto, D.IdDestinazione, D.EMail
FROM Destinazioni D
WHERE D.EMail IS NOT NULL AND D.EMail <> ''
GO

