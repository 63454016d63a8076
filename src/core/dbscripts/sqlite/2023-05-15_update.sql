-- Elimina Rif.fattura da Contr.: the invoice reference lives on the contract rows
-- only; the head no longer carries one.
-- SQLite has no DROP COLUMN IF EXISTS, and no SQLite database predates the layout
-- without the head reference, so there is nothing to remove here.
SELECT 1
GO

