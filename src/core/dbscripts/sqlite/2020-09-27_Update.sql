-- Gestione Testi Email: stored mail texts and the text chosen on an intervention.
-- stored mail texts
CREATE TABLE IF NOT EXISTS PAST_TestiEmail (
    IdTesto     VARCHAR(8) NOT NULL,
    DsTesto     VARCHAR(50) DEFAULT '',
    Oggetto     TEXT DEFAULT '',
    Corpo       TEXT DEFAULT '',
    FlUtilizzo  SMALLINT NOT NULL DEFAULT 0,
    kPostIN     INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (IdTesto)
)
GO

ALTER TABLE PAST_InterventiT ADD COLUMN IF NOT EXISTS IdTesto VARCHAR(8) DEFAULT ''
GO

