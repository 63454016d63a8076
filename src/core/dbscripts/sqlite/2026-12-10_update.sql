-- Lingua Interventi: the language of the intervention's customer, read with its data.
ALTER TABLE PAST_InterventiT ADD COLUMN IdLingua SMALLINT NOT NULL DEFAULT 0
GO
