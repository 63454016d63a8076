-- Tecnico su Contratti: default technician of a contract.
ALTER TABLE PAST_ContrattiT ADD COLUMN IF NOT EXISTS IdTecnico VARCHAR(6) DEFAULT ''
GO

