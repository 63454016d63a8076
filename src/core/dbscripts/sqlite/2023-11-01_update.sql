-- Modifiche Interventi bollino: inspection stamp on intervention heads.
ALTER TABLE PAST_InterventiT ADD COLUMN IF NOT EXISTS FlBollino SMALLINT NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_InterventiT ADD COLUMN IF NOT EXISTS NumBollino VARCHAR(15) DEFAULT ''
GO

