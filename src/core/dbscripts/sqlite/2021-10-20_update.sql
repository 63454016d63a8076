-- Vista Anagrafiche per App: account mail addresses.
-- mail addresses of the accounts and of their destinations; reads the host tables
-- Clienti and Destinazioni, so it can be created only once the host schema exists
DROP VIEW IF EXISTS vVESK_anagrafiche
GO

CREATE VIEW vVESK_anagrafiche AS
SELECT C.IdContoTp, C.IdConto, CAST(0 AS SMALLINT) AS IdDestinazione, C.EMail
FROM Clienti C
WHERE C.EMail IS NOT NULL AND C.EMail <> ''
UNION ALL
SELECT D.IdContoTp, D.IdConto, D.IdDestinazione, D.EMail
FROM Destinazioni D
WHERE D.EMail IS NOT NULL AND D.EMail <> ''
GO

