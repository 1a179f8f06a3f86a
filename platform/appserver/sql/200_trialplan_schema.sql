-- Trial plans: the templates single trials are made from, per trial unit,
-- harvest year and subject area, with their treatments, measurements, texts,
-- sketches and change notes. Every detail row reaches its unit through its plan.

CREATE TABLE tp_fagomraade (fagomr INTEGER NOT NULL, countryid TEXT NOT NULL, sortering INTEGER DEFAULT 0,
    PRIMARY KEY (fagomr, countryid));
CREATE TABLE tp_fagomraade_text (fagomr INTEGER NOT NULL, languageid TEXT NOT NULL, fagomraade TEXT NOT NULL,
    PRIMARY KEY (fagomr, languageid));

CREATE TABLE planid (
    id INTEGER PRIMARY KEY, tvk_nr INTEGER NOT NULL REFERENCES trivelsksenheder (tvk_nr), fagomr INTEGER NOT NULL,
    PLANNR TEXT NOT NULL, FORDDATO TEXT, MAXANTAL INTEGER, DATO_OPR TEXT, PROJNR INTEGER, ANTGENT INTEGER,
    FORSTSK REAL, PARCMIN REAL, AFGRNR TEXT, FORSNR TEXT, HOSTAAR TEXT NOT NULL, RAEKKER INTEGER, UDFAAR INTEGER,
    F1 INTEGER, F2 INTEGER, F3 INTEGER, F4 INTEGER, HPARCEL REAL, STDLF1 INTEGER, STDLF2 INTEGER, STDLF3 INTEGER,
    STDLF4 INTEGER, EAFGRNR TEXT, MUDBLED INTEGER, ANL_DATO TEXT, UDS_DATO TEXT, FAGKONS TEXT, KOPIFRA TEXT,
    SORTINFO TEXT, GLOBDATO TEXT, INETBEST TEXT, GODKENDT TEXT, KILDEID INTEGER, NETTOMU TEXT, INETKEMI TEXT,
    INETGDN TEXT, TYSFSID TEXT, typenr TEXT, vaern TEXT, offentlig INTEGER DEFAULT 0, category TEXT,
    variety_testtype TEXT, order_type TEXT, design_owner TEXT, countryid TEXT, sponsor TEXT, AEClassic TEXT,
    AETravik TEXT, BeregningsModelId INTEGER, ForsoegsTypeId INTEGER, FORSTSK_EFT REAL, PlanAnsvarligKonsNr TEXT,
    -- the first harvest year of a multi-year plan's run (NULL: a one-year plan)
    foersteaar TEXT);
CREATE INDEX planid_list ON planid (tvk_nr, HOSTAAR, fagomr);
CREATE TABLE planid_language (id INTEGER PRIMARY KEY, planid_id INTEGER NOT NULL REFERENCES planid (id) ON DELETE CASCADE,
    TITEL TEXT, BESTTXT TEXT, languageid TEXT NOT NULL);
CREATE TABLE planid_tilskudstekstp_language (id INTEGER PRIMARY KEY,
    planid_id INTEGER NOT NULL REFERENCES planid (id) ON DELETE CASCADE, tilskudstekst TEXT, languageid TEXT NOT NULL);
CREATE TABLE planid_forholdstalsled (planid_id INTEGER PRIMARY KEY REFERENCES planid (id) ON DELETE CASCADE,
    ForholdstalsLedNrF1 INTEGER, ForholdstalsLedNrF2 INTEGER, ForholdstalsLedNrF3 INTEGER, ForholdstalsLedNrF4 INTEGER);
-- Treatments flattened: level, treatment time, dose and specification on one row.
CREATE TABLE tp_fb (sekmidp_id INTEGER PRIMARY KEY, planid_id INTEGER NOT NULL REFERENCES planid (id) ON DELETE CASCADE,
    ledtxtp_id INTEGER, FAKNR INTEGER, LEDNR INTEGER, AFPRSTAT TEXT, OPTMARK TEXT, forsbehp_id INTEGER, BEH_NR INTEGER,
    STADIUM1 TEXT, STADIUM2 TEXT, DATO1 TEXT, behtidnr TEXT, forsdosp_id INTEGER, forsdosp_lsnnr TEXT,
    forsdosp_mgd REAL, sekmidp_lsnnr TEXT, sekmidp_mgd REAL, sekmidp_gprovnr INTEGER, AfgrNr TEXT, EAfgrNr TEXT);
CREATE TABLE forsbehp_language (id INTEGER PRIMARY KEY, forsbehp_id INTEGER NOT NULL, languageid TEXT NOT NULL,
    supbeh TEXT);
CREATE TABLE fakbetp_language (id INTEGER PRIMARY KEY, fakbetp_id INTEGER, fakbet TEXT, languageid TEXT NOT NULL,
    planid_id INTEGER NOT NULL REFERENCES planid (id) ON DELETE CASCADE, FAKNR INTEGER);
CREATE TABLE grundbehp (id INTEGER PRIMARY KEY, planid_id INTEGER NOT NULL REFERENCES planid (id) ON DELETE CASCADE,
    BEH_NR INTEGER, LSNNR TEXT, MGD REAL, GPROVNR INTEGER, OMFANG TEXT);
CREATE TABLE gproverp (id INTEGER PRIMARY KEY, planid_id INTEGER NOT NULL REFERENCES planid (id) ON DELETE CASCADE,
    GPROVNR INTEGER, LSNNR TEXT, LABNR TEXT);
CREATE TABLE gproverap (id INTEGER PRIMARY KEY, gproverp_id INTEGER NOT NULL REFERENCES gproverp (id) ON DELETE CASCADE,
    LSNNR TEXT);
CREATE TABLE maaltidp (id INTEGER PRIMARY KEY, planid_id INTEGER NOT NULL REFERENCES planid (id) ON DELETE CASCADE,
    MAALTID TEXT, STADIUM1 TEXT, STADIUM2 TEXT, DATO1 TEXT, mtbetnr TEXT);
CREATE TABLE maaltidp_language (id INTEGER PRIMARY KEY,
    maaltidp_id INTEGER NOT NULL REFERENCES maaltidp (id) ON DELETE CASCADE, languageid TEXT NOT NULL, suptxt1 TEXT);
CREATE TABLE maalparmp (id INTEGER PRIMARY KEY, maaltidp_id INTEGER NOT NULL REFERENCES maaltidp (id) ON DELETE CASCADE,
    NIVEAU TEXT, LSNNR TEXT);
CREATE TABLE maalparmp_language (id INTEGER PRIMARY KEY,
    maalparmp_id INTEGER NOT NULL REFERENCES maalparmp (id) ON DELETE CASCADE, languageid TEXT NOT NULL, supmaal1 TEXT);
CREATE TABLE analyserp (id INTEGER PRIMARY KEY, maalparmp_id INTEGER NOT NULL REFERENCES maalparmp (id) ON DELETE CASCADE,
    LSNNR TEXT);
CREATE TABLE ledfrap (id INTEGER PRIMARY KEY, maalparmp_id INTEGER NOT NULL REFERENCES maalparmp (id) ON DELETE CASCADE,
    LF1 INTEGER, LF2 INTEGER, LF3 INTEGER, LF4 INTEGER);
CREATE TABLE gentagelsefrap (id INTEGER PRIMARY KEY,
    maalparmp_id INTEGER NOT NULL REFERENCES maalparmp (id) ON DELETE CASCADE, GENT INTEGER);
CREATE TABLE valgtxt (id INTEGER PRIMARY KEY, LSNNR TEXT, planid_id INTEGER NOT NULL REFERENCES planid (id) ON DELETE CASCADE,
    placering INTEGER, tekstnr INTEGER, afsnits_navn TEXT);
CREATE TABLE valgtxt_language (id INTEGER PRIMARY KEY, valgtxt_id INTEGER NOT NULL REFERENCES valgtxt (id) ON DELETE CASCADE,
    afsnits_navn TEXT, tekst TEXT, languageid TEXT NOT NULL);
CREATE TABLE skitse (id INTEGER PRIMARY KEY, planid_id INTEGER NOT NULL REFERENCES planid (id) ON DELETE CASCADE,
    skitsenr INTEGER, filnavn TEXT);
CREATE TABLE skitseindhold (id INTEGER PRIMARY KEY REFERENCES skitse (id) ON DELETE CASCADE, filindhold BLOB);
CREATE TABLE planret (id INTEGER PRIMARY KEY, planid_id INTEGER NOT NULL REFERENCES planid (id) ON DELETE CASCADE,
    publiceres TEXT, aendring TEXT, RETTET TEXT, kvalitetsfejl TEXT);
CREATE TABLE planret_language (id INTEGER PRIMARY KEY, planret_id INTEGER NOT NULL REFERENCES planret (id) ON DELETE CASCADE,
    aendring TEXT, languageid TEXT NOT NULL);

INSERT INTO server_settings (name, value) VALUES ('tpFirstHostaar', '2023');
