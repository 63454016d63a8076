-- Commessa Pubblica su Contratti: public-procurement reference on contracts.
ALTER TABLE PAST_ContrattiT ADD COLUMN IF NOT EXISTS NAMIdRiferimento VARCHAR(15) DEFAULT ''
GO

