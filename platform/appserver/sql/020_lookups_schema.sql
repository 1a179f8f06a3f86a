-- Display lookups the client caches for a whole run: trial types, calculation
-- types (norm 38), areas of a country, crops with a feed code, consultants
-- who may be responsible for a plan, and the groups of basic-treatment agents.

-- Trial types, with texts per language and country.
CREATE TABLE forsoegstype (
    forsoegstype_id INTEGER PRIMARY KEY
);

CREATE TABLE forsoegstype_text (
    forsoegstype_id INTEGER NOT NULL REFERENCES forsoegstype (forsoegstype_id),
    language_id     INTEGER NOT NULL REFERENCES languages (id),
    country_id      INTEGER NOT NULL REFERENCES countries (id),
    display_text    TEXT NOT NULL,
    PRIMARY KEY (forsoegstype_id, language_id, country_id)
);

CREATE VIEW ForsoegsTypeLookup_View AS
    SELECT f.forsoegstype_id AS ForsoegsTypeId,
           t.display_text    AS ForsoegsTypeDisplayText,
           t.language_id     AS Language_Id,
           t.country_id      AS Country_Id
      FROM forsoegstype f
      JOIN forsoegstype_text t ON t.forsoegstype_id = f.forsoegstype_id;

-- Calculation types of a measurement parameter (norm 38), per language and country.
CREATE TABLE norm38_beregntype (
    beregntype_id INTEGER PRIMARY KEY
);

CREATE TABLE norm38_beregntype_text (
    beregntype_id INTEGER NOT NULL REFERENCES norm38_beregntype (beregntype_id),
    language_id   INTEGER NOT NULL REFERENCES languages (id),
    country_id    INTEGER NOT NULL REFERENCES countries (id),
    display_text  TEXT NOT NULL,
    PRIMARY KEY (beregntype_id, language_id, country_id)
);

CREATE VIEW norm38_BeregnTypeLookup_View AS
    SELECT b.beregntype_id AS BeregnTypeId,
           t.display_text  AS BeregnTypeDisplayText,
           t.language_id   AS Language_Id,
           t.country_id    AS Country_Id
      FROM norm38_beregntype b
      JOIN norm38_beregntype_text t ON t.beregntype_id = b.beregntype_id;

-- Areas of a country; an area no longer in use stays for old trials but cannot be chosen.
CREATE TABLE omraade (
    omraade_id   INTEGER PRIMARY KEY,
    country_id   INTEGER NOT NULL REFERENCES countries (id),
    navn         TEXT NOT NULL,
    unselectable INTEGER NOT NULL DEFAULT 0 CHECK (unselectable IN (0, 1))
);

CREATE VIEW Omraade_Lookup_View AS
    SELECT omraade_id   AS OmraadeId,
           navn         AS DisplayText,
           unselectable AS UnSelectable,
           country_id   AS Country_Id
      FROM omraade;

-- Groups of the agents used in basic treatments, with texts per language.
CREATE TABLE midler_group (
    group_id INTEGER PRIMARY KEY
);

CREATE TABLE midler_group_text (
    group_id     INTEGER NOT NULL REFERENCES midler_group (group_id),
    language_id  INTEGER NOT NULL REFERENCES languages (id),
    display_text TEXT NOT NULL,
    PRIMARY KEY (group_id, language_id)
);

CREATE TABLE norm_lsnnr_midler_group (
    lsnnr    TEXT PRIMARY KEY,
    group_id INTEGER NOT NULL REFERENCES midler_group (group_id)
);

CREATE VIEW Norm_LsnNrMidlerGroup_Lookup_View AS
    SELECT m.lsnnr          AS LSNNR,
           t.display_text   AS GroupDisplayText,
           t.language_id    AS Language_Id
      FROM norm_lsnnr_midler_group m
      JOIN midler_group_text t ON t.group_id = m.group_id;
