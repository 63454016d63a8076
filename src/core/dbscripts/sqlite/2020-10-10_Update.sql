-- Viste x App: installation-contract links.
-- installation-contract links, from the head and from the rows
DROP VIEW IF EXISTS vVESK_ImpiantiContratti
GO

CREATE VIEW vVESK_ImpiantiContratti AS
SELECT T.KImpiantiT, T.KContrattiT
FROM PAST_ImpiantiT T
WHERE T.KContrattiT <> 0
UNION
SELECT R.KImpiantiT, R.KContrattiT
FROM PAST_ImpiantiR R
WHERE R.KContrattiT <> 0
GO

