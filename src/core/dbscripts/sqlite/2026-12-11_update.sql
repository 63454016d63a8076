-- Serial numbers: the duplicate search of contract rows by article and serial.
CREATE INDEX IF NOT EXISTS IX_PAST_ContrattiR_Matricola ON PAST_ContrattiR (IdProdotto, MatricolaProduttore)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_ContrattiR_CodInterno ON PAST_ContrattiR (IdProdotto, CodInterno)
GO
