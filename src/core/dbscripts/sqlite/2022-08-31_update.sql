-- Tipi Intervento: intervention types with stock settings and their default rows.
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

ALTER TABLE PAST_TipIntervT ADD COLUMN IdTipoInterEsteso VARCHAR(5) DEFAULT ''
GO

ALTER TABLE PAST_TipIntervT ADD COLUMN FlGeneraMovMag SMALLINT NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_TipIntervT ADD COLUMN IdCausaleMaga VARCHAR(3) DEFAULT ''
GO

ALTER TABLE PAST_TipIntervT ADD COLUMN IdMagazzino INTEGER NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_TipIntervT ADD COLUMN Serie SMALLINT NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_TipIntervT ADD COLUMN FlUtilizzo SMALLINT NOT NULL DEFAULT 0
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

ALTER TABLE PAST_TipIntervR ADD COLUMN CatRiga SMALLINT NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_TipIntervR ADD COLUMN Durata NUMERIC(19,6) NOT NULL DEFAULT 0
GO

CREATE INDEX IF NOT EXISTS IX_PAST_TipIntervR_Testa ON PAST_TipIntervR (KTipoInterventoT, NumOrdine)
GO

