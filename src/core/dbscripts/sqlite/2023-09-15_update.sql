-- Modifiche Interventi: row progressives and categories, per-row technician and
-- time slot, scheme and counter handling on rows; lookup indexes of interventions.
ALTER TABLE PAST_InterventiR ADD COLUMN ProgRiga SMALLINT NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_InterventiR ADD COLUMN RifProgRiga SMALLINT NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_InterventiR ADD COLUMN CatRiga SMALLINT NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_InterventiR ADD COLUMN IdTecnico VARCHAR(6) DEFAULT ''
GO

ALTER TABLE PAST_InterventiR ADD COLUMN OraIni NUMERIC(9,2) NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_InterventiR ADD COLUMN OraFin NUMERIC(9,2) NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_InterventiR ADD COLUMN FlManProg SMALLINT NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_InterventiR ADD COLUMN IdSchema SMALLINT NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_InterventiR ADD COLUMN FlCopie SMALLINT NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_InterventiR ADD COLUMN QuantitaFatt NUMERIC(19,6) NOT NULL DEFAULT 0
GO

ALTER TABLE PAST_InterventiR ADD COLUMN FlVisitaFisc SMALLINT NOT NULL DEFAULT 0
GO

CREATE UNIQUE INDEX IF NOT EXISTS UX_PAST_InterventiT_Numero ON PAST_InterventiT (Anno, IdIntervento)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_InterventiT_Data ON PAST_InterventiT (Data, IdIntervento)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_InterventiT_Chiamata ON PAST_InterventiT (KChiamateT)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_InterventiT_RifChiamata ON PAST_InterventiT (AnnoChiamata, IdChiamata)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_InterventiT_Contratto ON PAST_InterventiT (KContrattiT)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_InterventiT_Impianto ON PAST_InterventiT (KImpiantiT)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_InterventiT_Agenda ON PAST_InterventiT (DataInter, IdTecnico)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_InterventiT_Conto ON PAST_InterventiT (IdContoTp, IdConto)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_InterventiT_Documento ON PAST_InterventiT (KTestaDoc)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_InterventiT_Tipo ON PAST_InterventiT (IdTipoIntervento)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_InterventiR_Testa ON PAST_InterventiR (KInterventiT, NumOrdine)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_InterventiR_RigaContratto ON PAST_InterventiR (KContrattiR)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_InterventiR_RigaImpianto ON PAST_InterventiR (KImpiantiR)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_InterventiR_RigaChiamata ON PAST_InterventiR (KChiamateR)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_InterventiR_Offerta ON PAST_InterventiR (KOffertaR)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_InterventiR_Tecnico ON PAST_InterventiR (IdTecnico)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_InterventiR_Prodotto ON PAST_InterventiR (IdProdotto)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_InterventiR_KChiamateT ON PAST_InterventiR (KChiamateT)
GO

