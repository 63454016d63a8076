-- Lettura/Conferma contratti: user preferences and contract read confirmations.
-- per-user preferences
CREATE TABLE IF NOT EXISTS PAST_PreferenzeUtenti (
    IdUtente            SMALLINT NOT NULL,
    FlLetturaContratti  SMALLINT NOT NULL DEFAULT 0,
    PRIMARY KEY (IdUtente)
)
GO

-- who read and confirmed a contract
CREATE TABLE IF NOT EXISTS PAST_UtentiContratto (
    KContrattiT           INTEGER NOT NULL DEFAULT 0,
    IdOperatore           SMALLINT NOT NULL,
    FlLetturaContratto    SMALLINT NOT NULL DEFAULT 0,
    DataLetturaContratto  TEXT,
    PRIMARY KEY (KContrattiT, IdOperatore)
)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_UtentiContratto_Operatore ON PAST_UtentiContratto (IdOperatore)
GO

