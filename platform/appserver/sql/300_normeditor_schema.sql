-- The norm editor's tables: per norm table its items (common fields), their texts per
-- language and their fields per country (a row per country the item is active in),
-- and the group tables the editor looks up. Changes of items the register also reads
-- (its reg_norm, norm01 and norm01_text) are carried over by the triggers at the end.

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

CREATE TRIGGER norm01_common_to_register AFTER INSERT ON norm01_common BEGIN
    INSERT OR IGNORE INTO norm01 (lsnnr, startaar, slutaar, rettet) VALUES (NEW.lsnnr, NEW.startaar, NEW.slutaar, NEW.rettet);
END;
CREATE TRIGGER norm01_years_to_register AFTER UPDATE OF startaar, slutaar ON norm01_common BEGIN
    UPDATE norm01 SET startaar = NEW.startaar, slutaar = NEW.slutaar, rettet = NEW.rettet WHERE lsnnr = NEW.lsnnr;
END;
CREATE TRIGGER norm01_text_ins_to_register AFTER INSERT ON norm01_language WHEN NEW.lsnbet IS NOT NULL BEGIN
    INSERT OR REPLACE INTO norm01_text (lsnnr, languageid, lsnbet)
        SELECT lsnnr, NEW.languageid, NEW.lsnbet FROM norm01_common WHERE id = NEW.norm01_common_id;
END;
CREATE TRIGGER norm01_text_upd_to_register AFTER UPDATE OF lsnbet ON norm01_language WHEN NEW.lsnbet IS NOT NULL BEGIN
    INSERT OR REPLACE INTO norm01_text (lsnnr, languageid, lsnbet)
        SELECT lsnnr, NEW.languageid, NEW.lsnbet FROM norm01_common WHERE id = NEW.norm01_common_id;
END;

CREATE TRIGGER norm02_common_to_register AFTER INSERT ON norm02_common BEGIN
    INSERT OR IGNORE INTO reg_norm (norm, lsnnr, lsnbet, startaar, slutaar, grp, progrbet)
        VALUES ('02', NEW.lsnnr, '', NEW.startaar, NEW.slutaar, 0, coalesce(NEW.progrbet, ''));
END;
CREATE TRIGGER norm02_years_to_register AFTER UPDATE OF startaar, slutaar ON norm02_common BEGIN
    UPDATE reg_norm SET startaar = NEW.startaar, slutaar = NEW.slutaar WHERE norm = '02' AND lsnnr = NEW.lsnnr;
END;
CREATE TRIGGER norm02_text_ins_to_register AFTER INSERT ON norm02_language WHEN NEW.languageid = 'da' BEGIN
    UPDATE reg_norm SET lsnbet = coalesce(NEW.lsnbet, '') WHERE norm = '02'
        AND lsnnr = (SELECT lsnnr FROM norm02_common WHERE id = NEW.norm02_common_id);
END;
CREATE TRIGGER norm02_text_upd_to_register AFTER UPDATE OF lsnbet ON norm02_language WHEN NEW.languageid = 'da' BEGIN
    UPDATE reg_norm SET lsnbet = coalesce(NEW.lsnbet, '') WHERE norm = '02'
        AND lsnnr = (SELECT lsnnr FROM norm02_common WHERE id = NEW.norm02_common_id);
END;

CREATE TRIGGER norm03_common_to_register AFTER INSERT ON norm03_common BEGIN
    INSERT OR IGNORE INTO reg_norm (norm, lsnnr, lsnbet, startaar, slutaar, grp, progrbet)
        VALUES ('03', NEW.lsnnr, '', NEW.startaar, NEW.slutaar, coalesce(NEW.grp, 0), '');
END;
CREATE TRIGGER norm03_years_to_register AFTER UPDATE OF startaar, slutaar ON norm03_common BEGIN
    UPDATE reg_norm SET startaar = NEW.startaar, slutaar = NEW.slutaar WHERE norm = '03' AND lsnnr = NEW.lsnnr;
END;
CREATE TRIGGER norm03_text_ins_to_register AFTER INSERT ON norm03_language WHEN NEW.languageid = 'da' BEGIN
    UPDATE reg_norm SET lsnbet = coalesce(NEW.lsnbet, '') WHERE norm = '03'
        AND lsnnr = (SELECT lsnnr FROM norm03_common WHERE id = NEW.norm03_common_id);
END;
CREATE TRIGGER norm03_text_upd_to_register AFTER UPDATE OF lsnbet ON norm03_language WHEN NEW.languageid = 'da' BEGIN
    UPDATE reg_norm SET lsnbet = coalesce(NEW.lsnbet, '') WHERE norm = '03'
        AND lsnnr = (SELECT lsnnr FROM norm03_common WHERE id = NEW.norm03_common_id);
END;

CREATE TRIGGER norm04_common_to_register AFTER INSERT ON norm04_common BEGIN
    INSERT OR IGNORE INTO reg_norm (norm, lsnnr, lsnbet, startaar, slutaar, grp, progrbet)
        VALUES ('04', NEW.lsnnr, '', NEW.startaar, NEW.slutaar, 0, '');
END;
CREATE TRIGGER norm04_years_to_register AFTER UPDATE OF startaar, slutaar ON norm04_common BEGIN
    UPDATE reg_norm SET startaar = NEW.startaar, slutaar = NEW.slutaar WHERE norm = '04' AND lsnnr = NEW.lsnnr;
END;
CREATE TRIGGER norm04_text_ins_to_register AFTER INSERT ON norm04_language WHEN NEW.languageid = 'da' BEGIN
    UPDATE reg_norm SET lsnbet = coalesce(NEW.lsnbet, '') WHERE norm = '04'
        AND lsnnr = (SELECT lsnnr FROM norm04_common WHERE id = NEW.norm04_common_id);
END;
CREATE TRIGGER norm04_text_upd_to_register AFTER UPDATE OF lsnbet ON norm04_language WHEN NEW.languageid = 'da' BEGIN
    UPDATE reg_norm SET lsnbet = coalesce(NEW.lsnbet, '') WHERE norm = '04'
        AND lsnnr = (SELECT lsnnr FROM norm04_common WHERE id = NEW.norm04_common_id);
END;

CREATE TRIGGER norm05_common_to_register AFTER INSERT ON norm05_common BEGIN
    INSERT OR IGNORE INTO reg_norm (norm, lsnnr, lsnbet, startaar, slutaar, grp, progrbet)
        VALUES ('05', NEW.lsnnr, '', NEW.startaar, NEW.slutaar, coalesce(NEW.grp, 0), '');
END;
CREATE TRIGGER norm05_years_to_register AFTER UPDATE OF startaar, slutaar ON norm05_common BEGIN
    UPDATE reg_norm SET startaar = NEW.startaar, slutaar = NEW.slutaar WHERE norm = '05' AND lsnnr = NEW.lsnnr;
END;
CREATE TRIGGER norm05_text_ins_to_register AFTER INSERT ON norm05_language WHEN NEW.languageid = 'da' BEGIN
    UPDATE reg_norm SET lsnbet = coalesce(NEW.lsnbet, '') WHERE norm = '05'
        AND lsnnr = (SELECT lsnnr FROM norm05_common WHERE id = NEW.norm05_common_id);
END;
CREATE TRIGGER norm05_text_upd_to_register AFTER UPDATE OF lsnbet ON norm05_language WHEN NEW.languageid = 'da' BEGIN
    UPDATE reg_norm SET lsnbet = coalesce(NEW.lsnbet, '') WHERE norm = '05'
        AND lsnnr = (SELECT lsnnr FROM norm05_common WHERE id = NEW.norm05_common_id);
END;

CREATE TRIGGER norm06_common_to_register AFTER INSERT ON norm06_common BEGIN
    INSERT OR IGNORE INTO reg_norm (norm, lsnnr, lsnbet, startaar, slutaar, grp, progrbet)
        VALUES ('06', NEW.lsnnr, '', NEW.startaar, NEW.slutaar, coalesce(NEW.grp, 0), '');
END;
CREATE TRIGGER norm06_years_to_register AFTER UPDATE OF startaar, slutaar ON norm06_common BEGIN
    UPDATE reg_norm SET startaar = NEW.startaar, slutaar = NEW.slutaar WHERE norm = '06' AND lsnnr = NEW.lsnnr;
END;
CREATE TRIGGER norm06_text_ins_to_register AFTER INSERT ON norm06_language WHEN NEW.languageid = 'da' BEGIN
    UPDATE reg_norm SET lsnbet = coalesce(NEW.lsnbet, '') WHERE norm = '06'
        AND lsnnr = (SELECT lsnnr FROM norm06_common WHERE id = NEW.norm06_common_id);
END;
CREATE TRIGGER norm06_text_upd_to_register AFTER UPDATE OF lsnbet ON norm06_language WHEN NEW.languageid = 'da' BEGIN
    UPDATE reg_norm SET lsnbet = coalesce(NEW.lsnbet, '') WHERE norm = '06'
        AND lsnnr = (SELECT lsnnr FROM norm06_common WHERE id = NEW.norm06_common_id);
END;

CREATE TRIGGER norm07_common_to_register AFTER INSERT ON norm07_common BEGIN
    INSERT OR IGNORE INTO reg_norm (norm, lsnnr, lsnbet, startaar, slutaar, grp, progrbet)
        VALUES ('07', NEW.lsnnr, '', NEW.startaar, NEW.slutaar, coalesce(NEW.grp, 0), '');
END;
CREATE TRIGGER norm07_years_to_register AFTER UPDATE OF startaar, slutaar ON norm07_common BEGIN
    UPDATE reg_norm SET startaar = NEW.startaar, slutaar = NEW.slutaar WHERE norm = '07' AND lsnnr = NEW.lsnnr;
END;
CREATE TRIGGER norm07_text_ins_to_register AFTER INSERT ON norm07_language WHEN NEW.languageid = 'da' BEGIN
    UPDATE reg_norm SET lsnbet = coalesce(NEW.lsnbet, '') WHERE norm = '07'
        AND lsnnr = (SELECT lsnnr FROM norm07_common WHERE id = NEW.norm07_common_id);
END;
CREATE TRIGGER norm07_text_upd_to_register AFTER UPDATE OF lsnbet ON norm07_language WHEN NEW.languageid = 'da' BEGIN
    UPDATE reg_norm SET lsnbet = coalesce(NEW.lsnbet, '') WHERE norm = '07'
        AND lsnnr = (SELECT lsnnr FROM norm07_common WHERE id = NEW.norm07_common_id);
END;

CREATE TRIGGER norm08_common_to_register AFTER INSERT ON norm08_common BEGIN
    INSERT OR IGNORE INTO reg_norm (norm, lsnnr, lsnbet, startaar, slutaar, grp, progrbet)
        VALUES ('08', NEW.lsnnr, '', NEW.startaar, NEW.slutaar, 0, '');
END;
CREATE TRIGGER norm08_years_to_register AFTER UPDATE OF startaar, slutaar ON norm08_common BEGIN
    UPDATE reg_norm SET startaar = NEW.startaar, slutaar = NEW.slutaar WHERE norm = '08' AND lsnnr = NEW.lsnnr;
END;
CREATE TRIGGER norm08_text_ins_to_register AFTER INSERT ON norm08_language WHEN NEW.languageid = 'da' BEGIN
    UPDATE reg_norm SET lsnbet = coalesce(NEW.lsnbet, '') WHERE norm = '08'
        AND lsnnr = (SELECT lsnnr FROM norm08_common WHERE id = NEW.norm08_common_id);
END;
CREATE TRIGGER norm08_text_upd_to_register AFTER UPDATE OF lsnbet ON norm08_language WHEN NEW.languageid = 'da' BEGIN
    UPDATE reg_norm SET lsnbet = coalesce(NEW.lsnbet, '') WHERE norm = '08'
        AND lsnnr = (SELECT lsnnr FROM norm08_common WHERE id = NEW.norm08_common_id);
END;

CREATE TRIGGER norm09_common_to_register AFTER INSERT ON norm09_common BEGIN
    INSERT OR IGNORE INTO reg_norm (norm, lsnnr, lsnbet, startaar, slutaar, grp, progrbet)
        VALUES ('09', NEW.lsnnr, '', NEW.startaar, NEW.slutaar, 0, '');
END;
CREATE TRIGGER norm09_years_to_register AFTER UPDATE OF startaar, slutaar ON norm09_common BEGIN
    UPDATE reg_norm SET startaar = NEW.startaar, slutaar = NEW.slutaar WHERE norm = '09' AND lsnnr = NEW.lsnnr;
END;
CREATE TRIGGER norm09_text_ins_to_register AFTER INSERT ON norm09_language WHEN NEW.languageid = 'da' BEGIN
    UPDATE reg_norm SET lsnbet = coalesce(NEW.lsnbet, '') WHERE norm = '09'
        AND lsnnr = (SELECT lsnnr FROM norm09_common WHERE id = NEW.norm09_common_id);
END;
CREATE TRIGGER norm09_text_upd_to_register AFTER UPDATE OF lsnbet ON norm09_language WHEN NEW.languageid = 'da' BEGIN
    UPDATE reg_norm SET lsnbet = coalesce(NEW.lsnbet, '') WHERE norm = '09'
        AND lsnnr = (SELECT lsnnr FROM norm09_common WHERE id = NEW.norm09_common_id);
END;

CREATE TRIGGER norm10_common_to_register AFTER INSERT ON norm10_common BEGIN
    INSERT OR IGNORE INTO reg_norm (norm, lsnnr, lsnbet, startaar, slutaar, grp, progrbet)
        VALUES ('10', NEW.lsnnr, '', NEW.startaar, NEW.slutaar, 0, '');
END;
CREATE TRIGGER norm10_years_to_register AFTER UPDATE OF startaar, slutaar ON norm10_common BEGIN
    UPDATE reg_norm SET startaar = NEW.startaar, slutaar = NEW.slutaar WHERE norm = '10' AND lsnnr = NEW.lsnnr;
END;
CREATE TRIGGER norm10_text_ins_to_register AFTER INSERT ON norm10_language WHEN NEW.languageid = 'da' BEGIN
    UPDATE reg_norm SET lsnbet = coalesce(NEW.lsnbet, '') WHERE norm = '10'
        AND lsnnr = (SELECT lsnnr FROM norm10_common WHERE id = NEW.norm10_common_id);
END;
CREATE TRIGGER norm10_text_upd_to_register AFTER UPDATE OF lsnbet ON norm10_language WHEN NEW.languageid = 'da' BEGIN
    UPDATE reg_norm SET lsnbet = coalesce(NEW.lsnbet, '') WHERE norm = '10'
        AND lsnnr = (SELECT lsnnr FROM norm10_common WHERE id = NEW.norm10_common_id);
END;

CREATE TRIGGER norm11_common_to_register AFTER INSERT ON norm11_common BEGIN
    INSERT OR IGNORE INTO reg_norm (norm, lsnnr, lsnbet, startaar, slutaar, grp, progrbet)
        VALUES ('11', NEW.lsnnr, '', NEW.startaar, NEW.slutaar, 0, '');
END;
CREATE TRIGGER norm11_years_to_register AFTER UPDATE OF startaar, slutaar ON norm11_common BEGIN
    UPDATE reg_norm SET startaar = NEW.startaar, slutaar = NEW.slutaar WHERE norm = '11' AND lsnnr = NEW.lsnnr;
END;
CREATE TRIGGER norm11_text_ins_to_register AFTER INSERT ON norm11_language WHEN NEW.languageid = 'da' BEGIN
    UPDATE reg_norm SET lsnbet = coalesce(NEW.lsnbet, '') WHERE norm = '11'
        AND lsnnr = (SELECT lsnnr FROM norm11_common WHERE id = NEW.norm11_common_id);
END;
CREATE TRIGGER norm11_text_upd_to_register AFTER UPDATE OF lsnbet ON norm11_language WHEN NEW.languageid = 'da' BEGIN
    UPDATE reg_norm SET lsnbet = coalesce(NEW.lsnbet, '') WHERE norm = '11'
        AND lsnnr = (SELECT lsnnr FROM norm11_common WHERE id = NEW.norm11_common_id);
END;

CREATE TRIGGER norm12_common_to_register AFTER INSERT ON norm12_common BEGIN
    INSERT OR IGNORE INTO reg_norm (norm, lsnnr, lsnbet, startaar, slutaar, grp, progrbet)
        VALUES ('12', NEW.lsnnr, '', NEW.startaar, NEW.slutaar, 0, '');
END;
CREATE TRIGGER norm12_years_to_register AFTER UPDATE OF startaar, slutaar ON norm12_common BEGIN
    UPDATE reg_norm SET startaar = NEW.startaar, slutaar = NEW.slutaar WHERE norm = '12' AND lsnnr = NEW.lsnnr;
END;
CREATE TRIGGER norm12_text_ins_to_register AFTER INSERT ON norm12_language WHEN NEW.languageid = 'da' BEGIN
    UPDATE reg_norm SET lsnbet = coalesce(NEW.lsnbet, '') WHERE norm = '12'
        AND lsnnr = (SELECT lsnnr FROM norm12_common WHERE id = NEW.norm12_common_id);
END;
CREATE TRIGGER norm12_text_upd_to_register AFTER UPDATE OF lsnbet ON norm12_language WHEN NEW.languageid = 'da' BEGIN
    UPDATE reg_norm SET lsnbet = coalesce(NEW.lsnbet, '') WHERE norm = '12'
        AND lsnnr = (SELECT lsnnr FROM norm12_common WHERE id = NEW.norm12_common_id);
END;

CREATE TRIGGER norm13_common_to_register AFTER INSERT ON norm13_common BEGIN
    INSERT OR IGNORE INTO reg_norm (norm, lsnnr, lsnbet, startaar, slutaar, grp, progrbet)
        VALUES ('13', NEW.lsnnr, '', NEW.startaar, NEW.slutaar, 0, '');
END;
CREATE TRIGGER norm13_years_to_register AFTER UPDATE OF startaar, slutaar ON norm13_common BEGIN
    UPDATE reg_norm SET startaar = NEW.startaar, slutaar = NEW.slutaar WHERE norm = '13' AND lsnnr = NEW.lsnnr;
END;
CREATE TRIGGER norm13_text_ins_to_register AFTER INSERT ON norm13_language WHEN NEW.languageid = 'da' BEGIN
    UPDATE reg_norm SET lsnbet = coalesce(NEW.lsnbet, '') WHERE norm = '13'
        AND lsnnr = (SELECT lsnnr FROM norm13_common WHERE id = NEW.norm13_common_id);
END;
CREATE TRIGGER norm13_text_upd_to_register AFTER UPDATE OF lsnbet ON norm13_language WHEN NEW.languageid = 'da' BEGIN
    UPDATE reg_norm SET lsnbet = coalesce(NEW.lsnbet, '') WHERE norm = '13'
        AND lsnnr = (SELECT lsnnr FROM norm13_common WHERE id = NEW.norm13_common_id);
END;
