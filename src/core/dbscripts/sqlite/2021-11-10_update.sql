-- Campi per APP: second time slot, pause, work sheet, attachments and site state
-- on intervention heads; mobile phone and fiscal seal of the technicians.
-- installation states found at an intervention
CREATE TABLE IF NOT EXISTS PAST_StatoImpInt (
    IdStatoImpInt  VARCHAR(5) NOT NULL,
    DsStatoImpInt  VARCHAR(50) DEFAULT '',
    FlUtilizzo     SMALLINT NOT NULL DEFAULT 0,
    PRIMARY KEY (IdStatoImpInt)
)
GO

ALTER TABLE PAST_InterventiT ADD COLUMN OraIniSec NUMERIC(9,2) NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_InterventiT ADD COLUMN OraFinSec NUMERIC(9,2) NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_InterventiT ADD COLUMN DurataPausa NUMERIC(19,6) NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_InterventiT ADD COLUMN NumDocLav VARCHAR(15) DEFAULT ''
GO

ALTER TABLE PAST_InterventiT ADD COLUMN DataDocLav TEXT
GO

ALTER TABLE PAST_InterventiT ADD COLUMN FlAllegati SMALLINT NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_InterventiT ADD COLUMN DataAllegati TEXT
GO

ALTER TABLE PAST_InterventiT ADD COLUMN FlStatoRilev SMALLINT NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_InterventiT ADD COLUMN IdStatoImpInt VARCHAR(5) DEFAULT ''
GO

ALTER TABLE PAST_Tecnici ADD COLUMN TelCellulare VARCHAR(25) DEFAULT ''
GO

ALTER TABLE PAST_Tecnici ADD COLUMN SigFiscale VARCHAR(15) DEFAULT ''
GO

