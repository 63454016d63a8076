-- Modifiche Contratti/Interventi: contract-row schedules, renewal and invoiceable
-- amounts of contract rows, cancellation by the customer, administrative and free destinations,
-- invoice-to customer and origin of planned interventions, maintenance schemes on installations.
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

ALTER TABLE PAST_ContrattiRSchema ADD COLUMN IF NOT EXISTS KContrattiT INTEGER NOT NULL DEFAULT 0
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

ALTER TABLE PAST_ContrattiRSchemaD ADD COLUMN IF NOT EXISTS KContrattiR INTEGER NOT NULL DEFAULT 0
GO

CREATE INDEX IF NOT EXISTS IX_PAST_ContrattiRSchemaD_Schema ON PAST_ContrattiRSchemaD (GUID, DataIntervento)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_ContrattiRSchemaD_Riga ON PAST_ContrattiRSchemaD (KContrattiR)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_ContrattiRSchemaD_Intervento ON PAST_ContrattiRSchemaD (KInterventiT)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_ContrattiRSchemaD_Data ON PAST_ContrattiRSchemaD (DataIntervento, IdTecnico)
GO

ALTER TABLE PAST_ContrattiT ADD COLUMN IF NOT EXISTS FlAnnullatoCliente SMALLINT NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_ContrattiT ADD COLUMN IF NOT EXISTS DatiDestinazione TEXT DEFAULT ''
GO

ALTER TABLE PAST_ContrattiT ADD COLUMN IF NOT EXISTS IdDestinazioneAmm SMALLINT NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_ContrattiR ADD COLUMN IF NOT EXISTS FlRigaRicalcolata SMALLINT NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_ContrattiR ADD COLUMN IF NOT EXISTS KRigaRinnovo INTEGER NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_ContrattiR ADD COLUMN IF NOT EXISTS DataRinnovo TEXT
GO

ALTER TABLE PAST_ContrattiR ADD COLUMN IF NOT EXISTS ControValoreLFat NUMERIC(19,6) NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_ContrattiR ADD COLUMN IF NOT EXISTS ControValoreNFat NUMERIC(19,6) NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_ContrattiR ADD COLUMN IF NOT EXISTS ControValoreNNFat NUMERIC(19,6) NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_ContrattiR ADD COLUMN IF NOT EXISTS FlNoleggioRic SMALLINT NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_ContrattiR ADD COLUMN IF NOT EXISTS DataDisdNoleggio TEXT
GO

ALTER TABLE PAST_ContrattiR ADD COLUMN IF NOT EXISTS IdSchema SMALLINT NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_InterventiT ADD COLUMN IF NOT EXISTS DatiDestinazione TEXT DEFAULT ''
GO

ALTER TABLE PAST_InterventiT ADD COLUMN IF NOT EXISTS IdDestinazioneAmm SMALLINT NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_InterventiT ADD COLUMN IF NOT EXISTS IdClienteFattTp VARCHAR(2) DEFAULT ''
GO

ALTER TABLE PAST_InterventiT ADD COLUMN IF NOT EXISTS IdClienteFatt VARCHAR(8) DEFAULT ''
GO

ALTER TABLE PAST_InterventiT ADD COLUMN IF NOT EXISTS GenDaImpianto VARCHAR(8) DEFAULT ''
GO

ALTER TABLE PAST_InterventiT ADD COLUMN IF NOT EXISTS GenDaRiga INTEGER NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_ImpiantiT ADD COLUMN IF NOT EXISTS IdSchema SMALLINT NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_ImpiantiT ADD COLUMN IF NOT EXISTS FlSchemaRighe SMALLINT NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_ImpiantiR ADD COLUMN IF NOT EXISTS IdSchema SMALLINT NOT NULL DEFAULT 0
GO

