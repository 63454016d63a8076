-- Gestione Contatori Contratti: meter counter types, meter readings and the
-- counter columns of the contract rows.
-- meter counter types
CREATE TABLE IF NOT EXISTS PAST_TipoContatoriContr (
    IdTipoContatore  SMALLINT NOT NULL,
    DsTipoContatore  VARCHAR(60) DEFAULT '',
    FlTipoContatore  SMALLINT NOT NULL DEFAULT 0,
    PRIMARY KEY (IdTipoContatore)
)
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

ALTER TABLE PAST_ContrattiR ADD COLUMN IF NOT EXISTS IdTipoContatore SMALLINT NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_ContrattiR ADD COLUMN IF NOT EXISTS PrezzoContatore NUMERIC(19,6) NOT NULL DEFAULT 0
GO

