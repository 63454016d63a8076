-- Elimina Rif.fattura da Contr.: the invoice reference lives on the contract rows
-- only; the head no longer carries one.
ALTER TABLE PAST_ContrattiT DROP COLUMN IF EXISTS KTestaDoc
GO

ALTER TABLE PAST_ContrattiT DROP COLUMN IF EXISTS KRigoDoc
GO

ALTER TABLE PAST_ContrattiT DROP COLUMN IF EXISTS FlTipoDoc
GO

ALTER TABLE PAST_ContrattiT DROP COLUMN IF EXISTS Numero
GO

ALTER TABLE PAST_ContrattiT DROP COLUMN IF EXISTS DataDocumento
GO

