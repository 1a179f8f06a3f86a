-- Field design: the plots of each trial's design, one row per plot, written
-- whole by the design tab (delete all, append in internal-number order).

CREATE TABLE design (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    kardex_id   INTEGER NOT NULL,
    rk          INTEGER,
    parcnr      INTEGER,
    gent        INTEGER,
    intnr       INTEGER,
    rutenr      INTEGER,
    lf1         INTEGER,
    lf2         INTEGER,
    lf3         INTEGER,
    lf4         INTEGER,
    parctype    TEXT,
    delblok     INTEGER,
    udenvaernnr INTEGER
);

CREATE INDEX design_kardex_intnr ON design (kardex_id, intnr);
