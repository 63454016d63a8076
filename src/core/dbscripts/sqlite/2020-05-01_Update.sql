-- Aggiornamento Oggetti: creates the missing code tables and small registers
-- and adds the transfer and obsolete columns to the code tables.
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

ALTER TABLE PAST_TipiGuasto ADD COLUMN IF NOT EXISTS kPostIN INTEGER NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_TipiGuasto ADD COLUMN IF NOT EXISTS kTrasferimento INTEGER NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_TipiGuasto ADD COLUMN IF NOT EXISTS FlStatoTrf SMALLINT NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_TipiGuasto ADD COLUMN IF NOT EXISTS FlUtilizzo SMALLINT NOT NULL DEFAULT 0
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

ALTER TABLE PAST_TipiChiamata ADD COLUMN IF NOT EXISTS kPostIN INTEGER NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_TipiChiamata ADD COLUMN IF NOT EXISTS kTrasferimento INTEGER NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_TipiChiamata ADD COLUMN IF NOT EXISTS FlStatoTrf SMALLINT NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_TipiChiamata ADD COLUMN IF NOT EXISTS FlUtilizzo SMALLINT NOT NULL DEFAULT 0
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

ALTER TABLE PAST_Ubicazioni ADD COLUMN IF NOT EXISTS kPostIN INTEGER NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_Ubicazioni ADD COLUMN IF NOT EXISTS kTrasferimento INTEGER NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_Ubicazioni ADD COLUMN IF NOT EXISTS FlUtilizzo SMALLINT NOT NULL DEFAULT 0
GO

-- operator groups
CREATE TABLE IF NOT EXISTS PAST_Gruppi (
    IdGruppo    VARCHAR(8) NOT NULL,
    DsGruppo    VARCHAR(40) DEFAULT '',
    FlUtilizzo  SMALLINT NOT NULL DEFAULT 0,
    PRIMARY KEY (IdGruppo)
)
GO

ALTER TABLE PAST_Gruppi ADD COLUMN IF NOT EXISTS FlUtilizzo SMALLINT NOT NULL DEFAULT 0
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

ALTER TABLE PAST_Apparati ADD COLUMN IF NOT EXISTS kPostIN INTEGER NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_Apparati ADD COLUMN IF NOT EXISTS kTrasferimento INTEGER NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_Apparati ADD COLUMN IF NOT EXISTS FlUtilizzo SMALLINT NOT NULL DEFAULT 0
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

ALTER TABLE PAST_Modelli ADD COLUMN IF NOT EXISTS kPostIN INTEGER NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_Modelli ADD COLUMN IF NOT EXISTS kTrasferimento INTEGER NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_Modelli ADD COLUMN IF NOT EXISTS FlUtilizzo SMALLINT NOT NULL DEFAULT 0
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

ALTER TABLE PAST_StatoChi ADD COLUMN IF NOT EXISTS FlUtilizzo SMALLINT NOT NULL DEFAULT 0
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

ALTER TABLE PAST_TipoMez ADD COLUMN IF NOT EXISTS kPostIN INTEGER NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_TipoMez ADD COLUMN IF NOT EXISTS FlUtilizzo SMALLINT NOT NULL DEFAULT 0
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

ALTER TABLE PAST_Oggetti ADD COLUMN IF NOT EXISTS FlUtilizzo SMALLINT NOT NULL DEFAULT 0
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

ALTER TABLE PAST_EsitoChi ADD COLUMN IF NOT EXISTS FlUtilizzo SMALLINT NOT NULL DEFAULT 0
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

ALTER TABLE PAST_ArgomeK ADD COLUMN IF NOT EXISTS kPostIN INTEGER NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_ArgomeK ADD COLUMN IF NOT EXISTS kTrasferimento INTEGER NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_ArgomeK ADD COLUMN IF NOT EXISTS FlUtilizzo SMALLINT NOT NULL DEFAULT 0
GO

-- knowledge-base sub-topics
CREATE TABLE IF NOT EXISTS PAST_SottoArgK (
    IdSottoArg  VARCHAR(10) NOT NULL,
    DsSottoK    VARCHAR(50) DEFAULT '',
    FlUtilizzo  SMALLINT NOT NULL DEFAULT 0,
    PRIMARY KEY (IdSottoArg)
)
GO

ALTER TABLE PAST_SottoArgK ADD COLUMN IF NOT EXISTS FlUtilizzo SMALLINT NOT NULL DEFAULT 0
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

ALTER TABLE PAST_TipiImpianto ADD COLUMN IF NOT EXISTS kPostIN INTEGER NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_TipiImpianto ADD COLUMN IF NOT EXISTS kTrasferimento INTEGER NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_TipiImpianto ADD COLUMN IF NOT EXISTS FlStatoTrf SMALLINT NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_TipiImpianto ADD COLUMN IF NOT EXISTS FlUtilizzo SMALLINT NOT NULL DEFAULT 0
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

ALTER TABLE PAST_CategTipiImp ADD COLUMN IF NOT EXISTS kPostIN INTEGER NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_CategTipiImp ADD COLUMN IF NOT EXISTS FlStatoTrf SMALLINT NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_CategTipiImp ADD COLUMN IF NOT EXISTS FlUtilizzo SMALLINT NOT NULL DEFAULT 0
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

ALTER TABLE PAST_CatContratti ADD COLUMN IF NOT EXISTS kPostIN INTEGER NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_CatContratti ADD COLUMN IF NOT EXISTS kTrasferimento INTEGER NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_CatContratti ADD COLUMN IF NOT EXISTS FlUtilizzo SMALLINT NOT NULL DEFAULT 0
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

ALTER TABLE PAST_IndRicPrezziT ADD COLUMN IF NOT EXISTS kPostIN INTEGER NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_IndRicPrezziT ADD COLUMN IF NOT EXISTS FlUtilizzo SMALLINT NOT NULL DEFAULT 0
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

