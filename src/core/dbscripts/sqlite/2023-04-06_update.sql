-- Rif.KRigo Doc: host document row referenced by contract rows and installation rows.
ALTER TABLE PAST_ContrattiR ADD COLUMN KRigoDoc INTEGER NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_ImpiantiR ADD COLUMN FlTipoDocumento SMALLINT NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_ImpiantiR ADD COLUMN KTestaDoc INTEGER NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_ImpiantiR ADD COLUMN KRigoDoc INTEGER NOT NULL DEFAULT 0
GO

CREATE INDEX IF NOT EXISTS IX_PAST_ContrattiR_Fattura ON PAST_ContrattiR (KTestaDoc, KRigoDoc)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_ImpiantiR_Documento ON PAST_ImpiantiR (FlTipoDocumento, KTestaDoc, KRigoDoc)
GO

