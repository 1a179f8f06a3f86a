-- Trial register: trials with their basic data, hosts, groups, persons,
-- treatments, designs, measurements, notes, weekly plan, terminals, and the
-- register's norm tables. Column names are the names the client's fields use.

INSERT INTO server_settings (name, value) VALUES ('editFromyear', '2025');

-- The trial unit the register shows, chosen per user (validated on write).
CREATE TABLE register_unit_choice (
    user_id INTEGER PRIMARY KEY,
    tvk_nr  INTEGER NOT NULL
);

ALTER TABLE norm01 ADD COLUMN progrbet TEXT NOT NULL DEFAULT '';
ALTER TABLE norm01 ADD COLUMN skala TEXT NOT NULL DEFAULT 'blank';

CREATE TABLE forsvrt (
    id INTEGER PRIMARY KEY, tvk_nr INTEGER NOT NULL, NAVN TEXT, ADR1 TEXT, ADR2 TEXT, POSTNR TEXT, TLFNR TEXT,
    mobiltlf TEXT, email TEXT, aktiv TEXT, EkstraInformation TEXT);
CREATE TABLE forsoegsgrupper (id INTEGER PRIMARY KEY, Tvk_nr INTEGER NOT NULL, NAVN TEXT);
CREATE TABLE adrnumre (tvk_nr INTEGER NOT NULL, KONSNR TEXT NOT NULL, KONSNAVN TEXT, PRIMARY KEY (tvk_nr, KONSNR));

CREATE TABLE kardex (
    id INTEGER PRIMARY KEY, Tvk_Nr INTEGER NOT NULL, HOSTAAR TEXT NOT NULL, egetnr INTEGER, PLANNR TEXT, LBNR TEXT,
    TITEL TEXT, forsvrt_id INTEGER, forsoegsgruppe_id INTEGER, ADRSNR TEXT, AFGRNR TEXT, DESIGNOP TEXT DEFAULT 'Nej',
    DES_GODK TEXT DEFAULT 'Nej', FAKTOR1 INTEGER, FAKTOR2 INTEGER, FAKTOR3 INTEGER, FAKTOR4 INTEGER,
    grundoplOK TEXT DEFAULT 'Nej', markbehOK TEXT DEFAULT 'Nej', forsbehOK TEXT DEFAULT 'Nej',
    maaleparametreOK INTEGER DEFAULT 0, egetForsoeg INTEGER DEFAULT 1, klasnr TEXT, inetkemi TEXT, inetgdn TEXT,
    AEClassic TEXT, AETravik TEXT, PlanID INTEGER, BeregningsModelId INTEGER,
    SORTNR TEXT, EAFGRNR TEXT, ESORTNR TEXT, FORF TEXT, UTMZONE TEXT, EASTING REAL, NORTHING REAL, RAEKKER INTEGER,
    ANTGENT INTEGER, BYTLED TEXT, BYTPARC TEXT, DATAREG TEXT, FORSNR TEXT, parclgd REAL, parcbrd REAL, randomno REAL,
    RETTET TEXT, RETTETAF TEXT, geox INTEGER, geoy INTEGER, GeovalideringId INTEGER, kommunenr INTEGER,
    kommunenavn TEXT, ledprdelblok INTEGER, tommealphaled INTEGER, offentlig INTEGER, VAERN TEXT, design_owner TEXT,
    AndenNoegle TEXT, ForsoegspladsKode TEXT, GPSAltitudeMeter REAL, BarometicAltitudeMeter REAL, OmraadeId INTEGER,
    FSTSKKR REAL, forstsk REAL, TilskudstekstId INTEGER, TilskudstekstLanguageId INTEGER, tilskudstekst TEXT,
    FORSTSK_EFT REAL, FSTSKKR_EFT REAL,
    glob_dato TEXT, sidst_beregnet TEXT, sidst_udskrevet TEXT, plan_owner_tvk INTEGER);

CREATE TABLE markbeh (id INTEGER PRIMARY KEY, kardex_id INTEGER NOT NULL REFERENCES kardex (id) ON DELETE CASCADE,
    DATO TEXT, STADIUM TEXT, LSNNR TEXT, MGD REAL, OMFANG TEXT);
CREATE TABLE org50notater (id INTEGER PRIMARY KEY, kardex_id INTEGER NOT NULL, Aar_lsnnr TEXT, Saedskifte_lsnnr TEXT,
    Halm TEXT, OrgTilf_lsnnr TEXT, Sikkerhed_lsnnr TEXT);
CREATE TABLE org_stof (id INTEGER PRIMARY KEY, kardex_id INTEGER NOT NULL, AAR TEXT, AFGRNR TEXT, E_AFGR TEXT,
    PLOVTID TEXT, PLOVAAR TEXT, H_NEDM TEXT);
CREATE TABLE org_st1 (id INTEGER PRIMARY KEY, org_stof_id INTEGER NOT NULL, UDB_AAR TEXT, LSNNR TEXT, MGD REAL,
    UDB_TID TEXT);
CREATE TABLE fsdesign (id INTEGER PRIMARY KEY, kardex_id INTEGER NOT NULL, raekker INTEGER, antgent INTEGER,
    forsnr TEXT, faktor1 INTEGER, faktor2 INTEGER, faktor3 INTEGER, faktor4 INTEGER, randomno INTEGER, parclgd REAL,
    parcbrd REAL, ledprdelblok INTEGER, vaerneraekker TEXT, tommealphaled INTEGER, vaern TEXT);
-- The plots of each trial's design are the field design's table "design".
CREATE TABLE designlog (id INTEGER PRIMARY KEY, kardex_id INTEGER NOT NULL, designLog TEXT);
CREATE TABLE fakbet (id INTEGER PRIMARY KEY, kardex_id INTEGER NOT NULL, FAKNR INTEGER, FAKBET TEXT, STATUS TEXT);
-- Trial treatments, one row per level, treatment, dose and secondary product (as the client shows them).
CREATE TABLE fb (sekmid_id INTEGER PRIMARY KEY, kardex_id INTEGER NOT NULL, ledtxt_id INTEGER, LEDNR INTEGER,
    FAKNR INTEGER, ledtxt_status TEXT, forsbeh_id INTEGER, BEH_NR INTEGER, forsbeh_status TEXT, UDFOERT TEXT,
    DATO TEXT, STADIUM TEXT, fb_ok TEXT, forsdos_id INTEGER, forsdos_lsnnr TEXT, forsdos_status TEXT,
    forsdos_mgd REAL, sekmid_lsnnr TEXT, sekmid_status TEXT, sekmid_mgd REAL, isFirstforsbeh_id INTEGER,
    isFirstforsdos_id INTEGER, isFirstsekmid_id INTEGER, behtidnr TEXT, supbeh TEXT, stadium1 TEXT, stadium2 TEXT,
    dato1 TEXT, AfgrNr TEXT, EAfgrNr TEXT, OPTMARK TEXT, AFPRSTAT TEXT);
CREATE TABLE forsbeh_language (id INTEGER PRIMARY KEY, forsbeh_id INTEGER NOT NULL, supbeh TEXT, languageid TEXT);

CREATE TABLE maaltid (id INTEGER PRIMARY KEY, kardex_id INTEGER NOT NULL, MAALTID TEXT, stadium1 TEXT, stadium2 TEXT,
    dato1 TEXT, mtbetnr TEXT, MAAL_OPR TEXT DEFAULT 'C');
CREATE TABLE maalparm (id INTEGER PRIMARY KEY, kardex_id INTEGER NOT NULL, maaltid_id INTEGER, NIVEAU TEXT,
    LSNNR TEXT, DATO TEXT, UDFOERT TEXT, STADIUM TEXT, MAALFLAD REAL, MP_OK TEXT, MP_STATUS INTEGER, MAAL_OPR TEXT,
    RETTETAF TEXT, HT_STATUS INTEGER, IndsendtDato TEXT, BeregnTypeId INTEGER, DefaultBeregnTypeId INTEGER,
    ExBeregnTypeDisplayText TEXT, IndsendtDatoOn INTEGER);
CREATE TABLE parcmaal (id INTEGER PRIMARY KEY, maalparm_id INTEGER NOT NULL, INTNR INTEGER, VAERDI REAL,
    outlayer INTEGER, UdenVaernNr INTEGER);
CREATE TABLE ledmaal (id INTEGER PRIMARY KEY, maalparm_id INTEGER NOT NULL, VAERDI REAL, LF1 INTEGER, LF2 INTEGER,
    LF3 INTEGER, LF4 INTEGER);
CREATE TABLE forsmaal (id INTEGER PRIMARY KEY, maalparm_id INTEGER NOT NULL, VAERDI REAL);
CREATE TABLE ledfra_parcmaal (maalparm_id INTEGER NOT NULL, intnr INTEGER NOT NULL);
CREATE TABLE ledfra_ledmaal (maalparm_id INTEGER NOT NULL, lf1 INTEGER, lf2 INTEGER, lf3 INTEGER, lf4 INTEGER);
-- A parameter's status (MP_STATUS) is the server's: 0 created (no value rows), 1 activated and carried
-- out (value rows made), 4 not carried out (UDFOERT 'Nej': no values, nothing goes to a terminal).
-- Approval is MP_OK beside it. Marking and unmarking "not carried out" moves the status with it.
CREATE TRIGGER maalparm_status_udfoert AFTER UPDATE OF UDFOERT ON maalparm
WHEN NEW.UDFOERT IS NOT OLD.UDFOERT BEGIN
    UPDATE maalparm SET MP_STATUS = 4 WHERE id = NEW.id AND NEW.UDFOERT = 'Nej';
    -- Unmarked: activated again when it has its value rows, else created.
    UPDATE maalparm SET MP_STATUS = (EXISTS (SELECT 1 FROM parcmaal WHERE maalparm_id = NEW.id)
        OR EXISTS (SELECT 1 FROM ledmaal WHERE maalparm_id = NEW.id)
        OR EXISTS (SELECT 1 FROM forsmaal WHERE maalparm_id = NEW.id))
    WHERE id = NEW.id AND NEW.UDFOERT IS NOT 'Nej' AND coalesce(NEW.MP_STATUS, 0) = 4;
END;

CREATE TABLE notater (id INTEGER PRIMARY KEY, kardex_id INTEGER NOT NULL, DATO TEXT, lsnnr TEXT, konsnr TEXT,
    FileExt TEXT);
CREATE TABLE notater_language (id INTEGER PRIMARY KEY, notater_id INTEGER NOT NULL, languageid TEXT NOT NULL,
    tid TEXT, notat TEXT);
CREATE TABLE notaterfoto (id INTEGER PRIMARY KEY, foto BLOB, FileExt TEXT);

CREATE TABLE aktivitet (id INTEGER PRIMARY KEY, kardex_id INTEGER NOT NULL, Maaltid TEXT, MtBet TEXT, Status TEXT,
    Stadium1 TEXT, Dato1 TEXT, PlanStadium TEXT, PlanDato TEXT, Type TEXT, Tekst TEXT, UgeFlyt INTEGER,
    Stadium1Dato TEXT, ugenr INTEGER, aar INTEGER);
CREATE TABLE aktivitet_tekster (languageid TEXT NOT NULL, Tekst TEXT NOT NULL);
CREATE TABLE basetidlighed (tvk_nr INTEGER NOT NULL, hostaar TEXT NOT NULL, afgrnr TEXT NOT NULL, tidlighed INTEGER);

CREATE TABLE kardex_forholdstalsled (kardex_id INTEGER PRIMARY KEY, ForholdstalsLedNrF1 INTEGER,
    ForholdstalsLedNrF2 INTEGER, ForholdstalsLedNrF3 INTEGER, ForholdstalsLedNrF4 INTEGER);

CREATE TABLE terminaler (id INTEGER PRIMARY KEY, tvk_nr INTEGER NOT NULL, nr INTEGER, navn TEXT, lastupdatepc TEXT,
    lastupdateht TEXT);
CREATE TABLE forsoeg_terminal (kardex_id INTEGER NOT NULL, terminal_id INTEGER NOT NULL, present INTEGER DEFAULT 0,
    PRIMARY KEY (kardex_id, terminal_id));
CREATE TABLE masterlog (id INTEGER PRIMARY KEY, tvk_nr INTEGER NOT NULL, type TEXT, dato TEXT, terminalNr INTEGER,
    logtxt TEXT);
CREATE TABLE detaillog (id INTEGER PRIMARY KEY, masterlog_id INTEGER NOT NULL, kardex_id INTEGER, logtxt TEXT);
CREATE TABLE hlpurls (hlpItem TEXT PRIMARY KEY, hlpUrl TEXT);

-- Norm tables of the register (texts in Danish; startaar/slutaar give the years a row is valid).
CREATE TABLE reg_norm (norm TEXT NOT NULL, lsnnr TEXT NOT NULL, lsnbet TEXT NOT NULL, startaar INTEGER DEFAULT 1990,
    slutaar INTEGER DEFAULT 9999, grp INTEGER DEFAULT 0, enhed TEXT DEFAULT '', progrbet TEXT DEFAULT '',
    skala TEXT DEFAULT '', stadium TEXT DEFAULT '', vaernnr INTEGER DEFAULT 0, lsnnavn TEXT DEFAULT '',
    dec INTEGER DEFAULT 0, min INTEGER DEFAULT 0, max INTEGER DEFAULT 0, stdflad INTEGER DEFAULT 0,
    formater TEXT DEFAULT '', brgntype INTEGER DEFAULT 0, parcford_kode INTEGER DEFAULT 0, antfak INTEGER DEFAULT 1,
    PRIMARY KEY (norm, lsnnr));
CREATE TABLE reg_postnr (postnr TEXT PRIMARY KEY, postby TEXT NOT NULL);
-- What the field design needs of each design type.
CREATE TABLE reg_norm12_design (lsnnr TEXT PRIMARY KEY, MaxF1 INTEGER, MaxF2 INTEGER, MaxF3 INTEGER, MaxF4 INTEGER,
    SplitPlot TEXT, latinized TEXT, raekker INTEGER, FastRk TEXT, MinGent INTEGER, MaxGent INTEGER, pcvldes TEXT);
CREATE TABLE reg_norm12re (fralsnnr TEXT NOT NULL, tilLsnnr TEXT NOT NULL, tilLsnbet TEXT NOT NULL);
