-- Calendari: working calendars, holiday lists, contract holiday dates and the
-- calendar of each technician.
-- working calendars
CREATE TABLE IF NOT EXISTS PAST_CalendarioT (
    KCalendariT   INTEGER PRIMARY KEY AUTOINCREMENT,
    IdCalendario  VARCHAR(6) DEFAULT '',
    DsCalendario  VARCHAR(50) DEFAULT '',
    FlLunedi      SMALLINT NOT NULL DEFAULT 0,
    FlMartedi     SMALLINT NOT NULL DEFAULT 0,
    FlMercoledi   SMALLINT NOT NULL DEFAULT 0,
    FlGiovedi     SMALLINT NOT NULL DEFAULT 0,
    FlVenerdi     SMALLINT NOT NULL DEFAULT 0,
    FlSabato      SMALLINT NOT NULL DEFAULT 0,
    FlDomenica    SMALLINT NOT NULL DEFAULT 0,
    T1MDa         VARCHAR(5) DEFAULT '',
    T1MA          VARCHAR(5) DEFAULT '',
    T1PDa         VARCHAR(5) DEFAULT '',
    T1PA          VARCHAR(5) DEFAULT '',
    T2MDa         VARCHAR(5) DEFAULT '',
    T2MA          VARCHAR(5) DEFAULT '',
    T2PDa         VARCHAR(5) DEFAULT '',
    T2PA          VARCHAR(5) DEFAULT '',
    T3MDa         VARCHAR(5) DEFAULT '',
    T3MA          VARCHAR(5) DEFAULT '',
    T3PDa         VARCHAR(5) DEFAULT '',
    T3PA          VARCHAR(5) DEFAULT '',
    DurataT1      NUMERIC(19,6) NOT NULL DEFAULT 0,
    DurataT2      NUMERIC(19,6) NOT NULL DEFAULT 0,
    DurataT3      NUMERIC(19,6) NOT NULL DEFAULT 0,
    IdFestivita   VARCHAR(3) DEFAULT '',
    FlUtilizzo    SMALLINT NOT NULL DEFAULT 0
)
GO

CREATE UNIQUE INDEX IF NOT EXISTS UX_PAST_CalendarioT_Codice ON PAST_CalendarioT (IdCalendario)
GO

-- days off of a calendar
CREATE TABLE IF NOT EXISTS PAST_CalendarioR (
    KCalendariR  INTEGER PRIMARY KEY AUTOINCREMENT,
    KCalendariT  INTEGER NOT NULL DEFAULT 0,
    NumOrdine    INTEGER NOT NULL DEFAULT 0,
    Data         TEXT,
    Descrizione  VARCHAR(50) DEFAULT '',
    FlFerie      SMALLINT NOT NULL DEFAULT 0,
    FlPermesso   SMALLINT NOT NULL DEFAULT 0,
    Stato        SMALLINT NOT NULL DEFAULT 0
)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_CalendarioR_Testa ON PAST_CalendarioR (KCalendariT, NumOrdine)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_CalendarioR_Data ON PAST_CalendarioR (KCalendariT, Data)
GO

-- holiday lists
CREATE TABLE IF NOT EXISTS PAST_FestivitaT (
    KFestivitaT  INTEGER PRIMARY KEY AUTOINCREMENT,
    IdFestivita  VARCHAR(3) DEFAULT '',
    DsFestivita  VARCHAR(50) DEFAULT '',
    FlUtilizzo   SMALLINT NOT NULL DEFAULT 0
)
GO

CREATE UNIQUE INDEX IF NOT EXISTS UX_PAST_FestivitaT_Codice ON PAST_FestivitaT (IdFestivita)
GO

-- holidays of a list (day and month recur every year)
CREATE TABLE IF NOT EXISTS PAST_FestivitaR (
    KFestivitaR  INTEGER PRIMARY KEY AUTOINCREMENT,
    KFestivitaT  INTEGER NOT NULL DEFAULT 0,
    NumOrdine    INTEGER NOT NULL DEFAULT 0,
    Data         TEXT,
    Descrizione  VARCHAR(50) DEFAULT '',
    Stato        SMALLINT NOT NULL DEFAULT 0
)
GO

CREATE INDEX IF NOT EXISTS IX_PAST_FestivitaR_Testa ON PAST_FestivitaR (KFestivitaT, NumOrdine)
GO

-- single holiday dates used by contract schedules
CREATE TABLE IF NOT EXISTS PAST_DateFestivita (
    Data         TEXT NOT NULL,
    DsFestivita  VARCHAR(50) DEFAULT '',
    PRIMARY KEY (Data)
)
GO

ALTER TABLE PAST_Tecnici ADD COLUMN IF NOT EXISTS IdCalendario VARCHAR(6) DEFAULT ''
GO

ALTER TABLE PAST_Tecnici ADD COLUMN IF NOT EXISTS Turno VARCHAR(1) DEFAULT ''
GO

