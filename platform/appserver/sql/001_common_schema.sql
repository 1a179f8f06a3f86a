-- Common server object: settings, languages, countries, trial units, users,
-- language strings, misc texts and the few norm and design tables the common
-- database functions read.

CREATE TABLE server_settings (
    name  TEXT PRIMARY KEY COLLATE NOCASE,
    value TEXT
);

CREATE TABLE languages (
    id            INTEGER PRIMARY KEY,           -- the database's numeric language id
    languageid    TEXT NOT NULL UNIQUE COLLATE NOCASE,
    imageid       INTEGER NOT NULL,              -- index of the flag image in the language menu
    language_text TEXT NOT NULL,
    selectable    INTEGER NOT NULL DEFAULT 1
);

CREATE TABLE countries (
    id                 INTEGER PRIMARY KEY,      -- the database's numeric country id
    countryid          TEXT NOT NULL UNIQUE COLLATE NOCASE,
    default_languageid TEXT NOT NULL REFERENCES languages (languageid)
);

CREATE TABLE country_texts (
    countryid    TEXT NOT NULL REFERENCES countries (countryid),
    languageid   TEXT NOT NULL REFERENCES languages (languageid),
    country_text TEXT NOT NULL,
    PRIMARY KEY (countryid, languageid)
);

CREATE TABLE trivelsksenheder (
    tvk_nr    INTEGER PRIMARY KEY,
    tvk_navn  TEXT NOT NULL,
    countryId TEXT NOT NULL REFERENCES countries (countryid),
    aktiv     INTEGER NOT NULL DEFAULT 1
);

CREATE TABLE users (
    user_id       INTEGER PRIMARY KEY,
    user_name     TEXT NOT NULL UNIQUE COLLATE NOCASE,
    password_hash TEXT NOT NULL,                 -- pbkdf2-sha256$iterations$salt$hash
    full_name     TEXT NOT NULL DEFAULT '',
    user_role     INTEGER NOT NULL CHECK (user_role BETWEEN 1 AND 6),
    tvk_nr        INTEGER NOT NULL REFERENCES trivelsksenheder (tvk_nr),
    languageid    TEXT NOT NULL REFERENCES languages (languageid),
    countryid     TEXT NOT NULL REFERENCES countries (countryid),
    kons_nr       TEXT NOT NULL DEFAULT '',
    active        INTEGER NOT NULL DEFAULT 1
);

CREATE TABLE login_log (
    id          INTEGER PRIMARY KEY,
    at          TEXT NOT NULL,
    login_name  TEXT NOT NULL,
    windows_user TEXT,
    accepted    INTEGER NOT NULL
);

CREATE TABLE db_connect_log (
    id          INTEGER PRIMARY KEY,
    at          TEXT NOT NULL,
    user_id     INTEGER NOT NULL,
    module_name TEXT NOT NULL
);

CREATE TABLE language_strings (
    languageid         TEXT NOT NULL REFERENCES languages (languageid),
    application_module TEXT NOT NULL COLLATE NOCASE,
    text_name          TEXT NOT NULL COLLATE NOCASE,
    text               TEXT NOT NULL,
    PRIMARY KEY (languageid, application_module, text_name)
);

-- Texts harvested by clients in translate mode, waiting for a translator.
CREATE TABLE language_strings_add (
    application_name   TEXT NOT NULL,
    application_module TEXT NOT NULL,
    text_name          TEXT NOT NULL,
    text               TEXT NOT NULL,
    added_by           INTEGER,
    PRIMARY KEY (application_name, application_module, text_name)
);

-- Misc texts: plot types, treatment-level markings and other small code lists.
CREATE TABLE norm_diverse_tekster (
    lsnnr      TEXT PRIMARY KEY,
    text_group TEXT NOT NULL,
    rettet     TEXT NOT NULL
);

CREATE TABLE norm_diverse_tekster_text (
    lsnnr      TEXT NOT NULL REFERENCES norm_diverse_tekster (lsnnr),
    languageid TEXT NOT NULL REFERENCES languages (languageid),
    lsnbet     TEXT NOT NULL,
    PRIMARY KEY (lsnnr, languageid)
);

-- Crops (norm 01), as far as the common functions need them.
CREATE TABLE norm01 (
    lsnnr    TEXT PRIMARY KEY,
    startaar INTEGER NOT NULL,
    slutaar  INTEGER NOT NULL,
    rettet   TEXT NOT NULL
);

CREATE TABLE norm01_text (
    lsnnr      TEXT NOT NULL REFERENCES norm01 (lsnnr),
    languageid TEXT NOT NULL REFERENCES languages (languageid),
    lsnbet     TEXT NOT NULL,
    PRIMARY KEY (lsnnr, languageid)
);

CREATE TABLE norm01_feedcode (
    lsnnr     TEXT NOT NULL REFERENCES norm01 (lsnnr),
    countryid TEXT NOT NULL REFERENCES countries (countryid),
    feedcode  TEXT NOT NULL,
    PRIMARY KEY (lsnnr, countryid)
);

-- Trial design types (norm 12) and the calculation models allowed for each.
CREATE TABLE design_types (
    design_type_id INTEGER PRIMARY KEY,
    lsnnr          TEXT NOT NULL UNIQUE,         -- the design code of the trial plan
    rettet         TEXT NOT NULL
);

CREATE TABLE beregningsmodel (
    beregningsmodel_id INTEGER PRIMARY KEY,
    design_type_id     INTEGER NOT NULL REFERENCES design_types (design_type_id)
);

CREATE TABLE beregningsmodel_text (
    beregningsmodel_id INTEGER NOT NULL REFERENCES beregningsmodel (beregningsmodel_id),
    language_id        INTEGER NOT NULL REFERENCES languages (id),
    country_id         INTEGER NOT NULL REFERENCES countries (id),
    display_text       TEXT NOT NULL,
    PRIMARY KEY (beregningsmodel_id, language_id, country_id)
);

CREATE VIEW BeregningsModelLookup_View AS
    SELECT b.beregningsmodel_id AS BeregningsModelId,
           t.display_text       AS BeregningsModelDisplayText,
           b.design_type_id     AS DesignTypeId,
           t.language_id        AS Language_Id,
           t.country_id         AS Country_Id
      FROM beregningsmodel b
      JOIN beregningsmodel_text t ON t.beregningsmodel_id = b.beregningsmodel_id;

-- The calculation model chosen for a trial plan (the plans themselves come with the trial-plan module).
CREATE TABLE plan_beregningsmodel (
    planid             INTEGER PRIMARY KEY,
    beregningsmodel_id INTEGER NOT NULL REFERENCES beregningsmodel (beregningsmodel_id)
);

-- The last change of any norm table; a module that adds norm tables recreates this view.
CREATE VIEW norm_rettet_view AS
    SELECT max(rettet) AS rettet FROM (
        SELECT max(rettet) AS rettet FROM norm_diverse_tekster
        UNION ALL SELECT max(rettet) FROM norm01
        UNION ALL SELECT max(rettet) FROM design_types);

-- Rows for the tests and benchmarks of the data layer; providers on it exist only with --test-hooks.
CREATE TABLE test_rows (
    id       INTEGER PRIMARY KEY AUTOINCREMENT,
    name     TEXT NOT NULL,
    amount   REAL,
    note     TEXT,
    day      TEXT,
    flag     INTEGER,
    stamp    TEXT,
    count    INTEGER,
    tvk_nr   INTEGER
);
