-- Tecnico2 Interventi: second technician on intervention heads.
ALTER TABLE PAST_InterventiT ADD COLUMN IF NOT EXISTS IdTecnico2 VARCHAR(6) DEFAULT ''
GO

CREATE INDEX IF NOT EXISTS IX_PAST_InterventiT_Agenda2 ON PAST_InterventiT (DataInter, IdTecnico2)
GO

