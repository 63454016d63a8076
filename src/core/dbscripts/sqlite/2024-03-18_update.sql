-- Commessa Pubblica su Contratti: the public-procurement reference also on
-- interventions.
ALTER TABLE PAST_InterventiT ADD COLUMN IF NOT EXISTS NAMIdRiferimento VARCHAR(15) DEFAULT ''
GO

