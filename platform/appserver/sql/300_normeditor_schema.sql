-- The norm tables: per norm table its items (common fields), their texts per language
-- and their fields per country (a row per country the item is active in), and the group
-- tables the editor looks up. The editor keeps them; every other module reads them
-- (through the views of 304_normeditor_one_set.sql).

CREATE TABLE norm01_common (
    id       INTEGER PRIMARY KEY,
    lsnnr    TEXT NOT NULL UNIQUE,
    owner    TEXT NOT NULL REFERENCES countries (countryid),
    grp INTEGER, enhed TEXT, progrbet TEXT, vaegt TEXT, tficropid INTEGER, bayerkode TEXT, scale_id INTEGER, latin TEXT,
    udgaaet  TEXT NOT NULL DEFAULT 'Nej',
    startaar INTEGER DEFAULT 1990,
    slutaar  INTEGER DEFAULT 9999,
    created  TEXT NOT NULL,
    rettet   TEXT NOT NULL
);
CREATE TABLE norm01_language (
    id              INTEGER PRIMARY KEY,
    norm01_common_id INTEGER NOT NULL REFERENCES norm01_common (id),
    languageid      TEXT NOT NULL REFERENCES languages (languageid),
    lsnbet TEXT, beskriv1 TEXT,
    UNIQUE (norm01_common_id, languageid)
);
CREATE TABLE norm01_country (
    id        INTEGER PRIMARY KEY,
    countryid TEXT NOT NULL REFERENCES countries (countryid),
    lsnnr     TEXT NOT NULL REFERENCES norm01_common (lsnnr),
    normpct REAL, bgrp INTEGER, stadiumnormalid INTEGER, udbytteparameter TEXT, feedgroup TEXT, feedcode TEXT,
    UNIQUE (lsnnr, countryid)
);

CREATE TABLE norm02_common (
    id       INTEGER PRIMARY KEY,
    lsnnr    TEXT NOT NULL UNIQUE,
    owner    TEXT NOT NULL REFERENCES countries (countryid),
    progrbet TEXT, enhed TEXT, foradler TEXT,
    udgaaet  TEXT NOT NULL DEFAULT 'Nej',
    startaar INTEGER DEFAULT 1990,
    slutaar  INTEGER DEFAULT 9999,
    created  TEXT NOT NULL,
    rettet   TEXT NOT NULL
);
CREATE TABLE norm02_language (
    id              INTEGER PRIMARY KEY,
    norm02_common_id INTEGER NOT NULL REFERENCES norm02_common (id),
    languageid      TEXT NOT NULL REFERENCES languages (languageid),
    lsnbet TEXT, sorttype TEXT, sorttyp2 TEXT, tidl_hed TEXT, afstam TEXT,
    UNIQUE (norm02_common_id, languageid)
);
CREATE TABLE norm02_country (
    id        INTEGER PRIMARY KEY,
    countryid TEXT NOT NULL REFERENCES countries (countryid),
    lsnnr     TEXT NOT NULL REFERENCES norm02_common (lsnnr),
    anmldnr TEXT, foradbet TEXT, anmnavn TEXT, afprov TEXT, sortslst TEXT,
    UNIQUE (lsnnr, countryid)
);

CREATE TABLE norm03_common (
    id       INTEGER PRIMARY KEY,
    lsnnr    TEXT NOT NULL UNIQUE,
    owner    TEXT NOT NULL REFERENCES countries (countryid),
    grp INTEGER, enhed TEXT, npct REAL, ppct REAL, kpct REAL, mgpct REAL, cupct REAL, spct REAL, napct REAL, bpct REAL, mnpct REAL, ppctv REAL, mgpcttot REAL, spcttot REAL, caco3 REAL, sepct REAL,
    udgaaet  TEXT NOT NULL DEFAULT 'Nej',
    startaar INTEGER DEFAULT 1990,
    slutaar  INTEGER DEFAULT 9999,
    created  TEXT NOT NULL,
    rettet   TEXT NOT NULL
);
CREATE TABLE norm03_language (
    id              INTEGER PRIMARY KEY,
    norm03_common_id INTEGER NOT NULL REFERENCES norm03_common (id),
    languageid      TEXT NOT NULL REFERENCES languages (languageid),
    lsnbet TEXT, beskriv1 TEXT,
    UNIQUE (norm03_common_id, languageid)
);
CREATE TABLE norm03_country (
    id        INTEGER PRIMARY KEY,
    countryid TEXT NOT NULL REFERENCES countries (countryid),
    lsnnr     TEXT NOT NULL REFERENCES norm03_common (lsnnr),
    firma TEXT,
    UNIQUE (lsnnr, countryid)
);

CREATE TABLE norm04_common (
    id       INTEGER PRIMARY KEY,
    lsnnr    TEXT NOT NULL UNIQUE,
    owner    TEXT NOT NULL REFERENCES countries (countryid),
    nkgt REAL, pkgt REAL, kkgt REAL, mgkgt REAL, cugt REAL, skgt REAL, nakgt REAL, bgt REAL, mngt REAL, caco3kgt REAL, enhed TEXT, orgnkgt REAL,
    udgaaet  TEXT NOT NULL DEFAULT 'Nej',
    startaar INTEGER DEFAULT 1990,
    slutaar  INTEGER DEFAULT 9999,
    created  TEXT NOT NULL,
    rettet   TEXT NOT NULL
);
CREATE TABLE norm04_language (
    id              INTEGER PRIMARY KEY,
    norm04_common_id INTEGER NOT NULL REFERENCES norm04_common (id),
    languageid      TEXT NOT NULL REFERENCES languages (languageid),
    lsnbet TEXT,
    UNIQUE (norm04_common_id, languageid)
);
CREATE TABLE norm04_country (
    id        INTEGER PRIMARY KEY,
    countryid TEXT NOT NULL REFERENCES countries (countryid),
    lsnnr     TEXT NOT NULL REFERENCES norm04_common (lsnnr),
    UNIQUE (lsnnr, countryid)
);

CREATE TABLE norm05_common (
    id       INTEGER PRIMARY KEY,
    lsnnr    TEXT NOT NULL UNIQUE,
    owner    TEXT NOT NULL REFERENCES countries (countryid),
    grp INTEGER, enhed TEXT, enhed_1000 TEXT, farekl TEXT, firma TEXT, basismiddel INTEGER,
    udgaaet  TEXT NOT NULL DEFAULT 'Nej',
    startaar INTEGER DEFAULT 1990,
    slutaar  INTEGER DEFAULT 9999,
    created  TEXT NOT NULL,
    rettet   TEXT NOT NULL
);
CREATE TABLE norm05_language (
    id              INTEGER PRIMARY KEY,
    norm05_common_id INTEGER NOT NULL REFERENCES norm05_common (id),
    languageid      TEXT NOT NULL REFERENCES languages (languageid),
    lsnbet TEXT,
    UNIQUE (norm05_common_id, languageid)
);
CREATE TABLE norm05_country (
    id        INTEGER PRIMARY KEY,
    countryid TEXT NOT NULL REFERENCES countries (countryid),
    lsnnr     TEXT NOT NULL REFERENCES norm05_common (lsnnr),
    productid TEXT, pris REAL,
    UNIQUE (lsnnr, countryid)
);

CREATE TABLE norm06_common (
    id       INTEGER PRIMARY KEY,
    lsnnr    TEXT NOT NULL UNIQUE,
    owner    TEXT NOT NULL REFERENCES countries (countryid),
    grp INTEGER,
    udgaaet  TEXT NOT NULL DEFAULT 'Nej',
    startaar REAL DEFAULT 1990,
    slutaar  REAL DEFAULT 9999,
    created  TEXT NOT NULL,
    rettet   TEXT NOT NULL
);
CREATE TABLE norm06_language (
    id              INTEGER PRIMARY KEY,
    norm06_common_id INTEGER NOT NULL REFERENCES norm06_common (id),
    languageid      TEXT NOT NULL REFERENCES languages (languageid),
    lsnbet TEXT, beskriv1 TEXT, enhed TEXT,
    UNIQUE (norm06_common_id, languageid)
);
CREATE TABLE norm06_country (
    id        INTEGER PRIMARY KEY,
    countryid TEXT NOT NULL REFERENCES countries (countryid),
    lsnnr     TEXT NOT NULL REFERENCES norm06_common (lsnnr),
    firma TEXT,
    UNIQUE (lsnnr, countryid)
);

CREATE TABLE norm07_common (
    id       INTEGER PRIMARY KEY,
    lsnnr    TEXT NOT NULL UNIQUE,
    owner    TEXT NOT NULL REFERENCES countries (countryid),
    grp INTEGER, niveau TEXT, beregn TEXT, stdflad INTEGER, min INTEGER, max INTEGER, dec INTEGER, sort INTEGER, fraktion TEXT, gana TEXT, lsdvalg TEXT, vgtvar TEXT, formater TEXT, latin TEXT, bayerkode TEXT, steins INTEGER, vbredde REAL, brgntype TEXT, scale_id INTEGER,
    udgaaet  TEXT NOT NULL DEFAULT 'Nej',
    startaar INTEGER DEFAULT 1990,
    slutaar  INTEGER DEFAULT 9999,
    created  TEXT NOT NULL,
    rettet   TEXT NOT NULL
);
CREATE TABLE norm07_language (
    id              INTEGER PRIMARY KEY,
    norm07_common_id INTEGER NOT NULL REFERENCES norm07_common (id),
    languageid      TEXT NOT NULL REFERENCES languages (languageid),
    lsnbet TEXT, beskriv1 TEXT, beskriv2 TEXT, beskriv3 TEXT, beskriv4 TEXT, beskriv5 TEXT,
    UNIQUE (norm07_common_id, languageid)
);
CREATE TABLE norm07_country (
    id        INTEGER PRIMARY KEY,
    countryid TEXT NOT NULL REFERENCES countries (countryid),
    lsnnr     TEXT NOT NULL REFERENCES norm07_common (lsnnr),
    sortinfo TEXT, labnr TEXT, pose TEXT, varcode TEXT,
    UNIQUE (lsnnr, countryid)
);

CREATE TABLE norm08_common (
    id       INTEGER PRIMARY KEY,
    lsnnr    TEXT NOT NULL UNIQUE,
    owner    TEXT NOT NULL REFERENCES countries (countryid),
    scale_id INTEGER, stadium TEXT,
    udgaaet  TEXT NOT NULL DEFAULT 'Nej',
    startaar INTEGER DEFAULT 1990,
    slutaar  INTEGER DEFAULT 9999,
    created  TEXT NOT NULL,
    rettet   TEXT NOT NULL
);
CREATE TABLE norm08_language (
    id              INTEGER PRIMARY KEY,
    norm08_common_id INTEGER NOT NULL REFERENCES norm08_common (id),
    languageid      TEXT NOT NULL REFERENCES languages (languageid),
    lsnbet TEXT, decbet TEXT, bbch TEXT,
    UNIQUE (norm08_common_id, languageid)
);
CREATE TABLE norm08_country (
    id        INTEGER PRIMARY KEY,
    countryid TEXT NOT NULL REFERENCES countries (countryid),
    lsnnr     TEXT NOT NULL REFERENCES norm08_common (lsnnr),
    UNIQUE (lsnnr, countryid)
);

CREATE TABLE norm09_common (
    id       INTEGER PRIMARY KEY,
    lsnnr    TEXT NOT NULL UNIQUE,
    owner    TEXT NOT NULL REFERENCES countries (countryid),
    udgaaet  TEXT NOT NULL DEFAULT 'Nej',
    startaar INTEGER DEFAULT 1990,
    slutaar  INTEGER DEFAULT 9999,
    created  TEXT NOT NULL,
    rettet   TEXT NOT NULL
);
CREATE TABLE norm09_language (
    id              INTEGER PRIMARY KEY,
    norm09_common_id INTEGER NOT NULL REFERENCES norm09_common (id),
    languageid      TEXT NOT NULL REFERENCES languages (languageid),
    lsnbet TEXT,
    UNIQUE (norm09_common_id, languageid)
);
CREATE TABLE norm09_country (
    id        INTEGER PRIMARY KEY,
    countryid TEXT NOT NULL REFERENCES countries (countryid),
    lsnnr     TEXT NOT NULL REFERENCES norm09_common (lsnnr),
    UNIQUE (lsnnr, countryid)
);

CREATE TABLE norm10_common (
    id       INTEGER PRIMARY KEY,
    lsnnr    TEXT NOT NULL UNIQUE,
    owner    TEXT NOT NULL REFERENCES countries (countryid),
    udgaaet  TEXT NOT NULL DEFAULT 'Nej',
    startaar INTEGER DEFAULT 1990,
    slutaar  INTEGER DEFAULT 9999,
    created  TEXT NOT NULL,
    rettet   TEXT NOT NULL
);
CREATE TABLE norm10_language (
    id              INTEGER PRIMARY KEY,
    norm10_common_id INTEGER NOT NULL REFERENCES norm10_common (id),
    languageid      TEXT NOT NULL REFERENCES languages (languageid),
    lsnbet TEXT,
    UNIQUE (norm10_common_id, languageid)
);
CREATE TABLE norm10_country (
    id        INTEGER PRIMARY KEY,
    countryid TEXT NOT NULL REFERENCES countries (countryid),
    lsnnr     TEXT NOT NULL REFERENCES norm10_common (lsnnr),
    UNIQUE (lsnnr, countryid)
);

CREATE TABLE norm11_common (
    id       INTEGER PRIMARY KEY,
    lsnnr    TEXT NOT NULL UNIQUE,
    owner    TEXT NOT NULL REFERENCES countries (countryid),
    udgaaet  TEXT NOT NULL DEFAULT 'Nej',
    startaar INTEGER DEFAULT 1990,
    slutaar  INTEGER DEFAULT 9999,
    created  TEXT NOT NULL,
    rettet   TEXT NOT NULL
);
CREATE TABLE norm11_language (
    id              INTEGER PRIMARY KEY,
    norm11_common_id INTEGER NOT NULL REFERENCES norm11_common (id),
    languageid      TEXT NOT NULL REFERENCES languages (languageid),
    lsnbet TEXT, afsnits_navn TEXT, tekst TEXT,
    UNIQUE (norm11_common_id, languageid)
);
CREATE TABLE norm11_country (
    id        INTEGER PRIMARY KEY,
    countryid TEXT NOT NULL REFERENCES countries (countryid),
    lsnnr     TEXT NOT NULL REFERENCES norm11_common (lsnnr),
    UNIQUE (lsnnr, countryid)
);

CREATE TABLE norm12_common (
    id       INTEGER PRIMARY KEY,
    lsnnr    TEXT NOT NULL UNIQUE,
    owner    TEXT NOT NULL REFERENCES countries (countryid),
    parcford_kode INTEGER, splitplot TEXT, latinized TEXT, antgent INTEGER, raekker INTEGER, maxf1 INTEGER, maxf2 INTEGER, maxf3 INTEGER, maxf4 INTEGER, antfak INTEGER, mingent INTEGER, maxgent INTEGER, fastrk TEXT, pcvldes TEXT,
    udgaaet  TEXT NOT NULL DEFAULT 'Nej',
    startaar INTEGER DEFAULT 1990,
    slutaar  INTEGER DEFAULT 9999,
    created  TEXT NOT NULL,
    rettet   TEXT NOT NULL
);
CREATE TABLE norm12_language (
    id              INTEGER PRIMARY KEY,
    norm12_common_id INTEGER NOT NULL REFERENCES norm12_common (id),
    languageid      TEXT NOT NULL REFERENCES languages (languageid),
    lsnbet TEXT, parcford TEXT,
    UNIQUE (norm12_common_id, languageid)
);
CREATE TABLE norm12_country (
    id        INTEGER PRIMARY KEY,
    countryid TEXT NOT NULL REFERENCES countries (countryid),
    lsnnr     TEXT NOT NULL REFERENCES norm12_common (lsnnr),
    UNIQUE (lsnnr, countryid)
);

CREATE TABLE norm13_common (
    id       INTEGER PRIMARY KEY,
    lsnnr    TEXT NOT NULL UNIQUE,
    owner    TEXT NOT NULL REFERENCES countries (countryid),
    udgaaet  TEXT NOT NULL DEFAULT 'Nej',
    startaar INTEGER DEFAULT 1990,
    slutaar  INTEGER DEFAULT 9999,
    created  TEXT NOT NULL,
    rettet   TEXT NOT NULL
);
CREATE TABLE norm13_language (
    id              INTEGER PRIMARY KEY,
    norm13_common_id INTEGER NOT NULL REFERENCES norm13_common (id),
    languageid      TEXT NOT NULL REFERENCES languages (languageid),
    lsnbet TEXT,
    UNIQUE (norm13_common_id, languageid)
);
CREATE TABLE norm13_country (
    id        INTEGER PRIMARY KEY,
    countryid TEXT NOT NULL REFERENCES countries (countryid),
    lsnnr     TEXT NOT NULL REFERENCES norm13_common (lsnnr),
    UNIQUE (lsnnr, countryid)
);

CREATE TABLE norm01_crops (progrbet TEXT NOT NULL, languageid TEXT NOT NULL, crop_name TEXT NOT NULL,
    PRIMARY KEY (progrbet, languageid));
CREATE TABLE norm08_scale (scale_id INTEGER NOT NULL, languageid TEXT NOT NULL, skala TEXT NOT NULL,
    PRIMARY KEY (scale_id, languageid));
CREATE TABLE norm07_levels (niveau TEXT NOT NULL, languageid TEXT NOT NULL, level_name TEXT NOT NULL,
    PRIMARY KEY (niveau, languageid));
CREATE TABLE norm01_groups (grp INTEGER NOT NULL, languageid TEXT NOT NULL, group_name TEXT NOT NULL,
    PRIMARY KEY (grp, languageid));
CREATE TABLE norm03_groups (grp INTEGER NOT NULL, languageid TEXT NOT NULL, group_name TEXT NOT NULL,
    PRIMARY KEY (grp, languageid));
CREATE TABLE norm05_groups (grp INTEGER NOT NULL, languageid TEXT NOT NULL, group_name TEXT NOT NULL,
    PRIMARY KEY (grp, languageid));
CREATE TABLE norm06_groups (grp INTEGER NOT NULL, languageid TEXT NOT NULL, group_name TEXT NOT NULL,
    PRIMARY KEY (grp, languageid));
CREATE TABLE norm07_groups (grp INTEGER NOT NULL, languageid TEXT NOT NULL, group_name TEXT NOT NULL,
    PRIMARY KEY (grp, languageid));
