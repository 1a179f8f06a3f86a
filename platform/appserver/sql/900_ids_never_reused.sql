-- @rebuilds-tables
-- Ids are never handed out twice, and a delete takes what hangs on its row along.
--
-- SQLite gives a new row the highest id plus one, so a deleted row's id came back on the next
-- new row, and with it everything still filed under that id (a parameter's values, a section
-- a person had copied, a note's picture). The tables whose ids the server hands out and a
-- client holds (copy buffers, kept changes, stale checks, terminal files) are made again with
-- AUTOINCREMENT, and the rows that belong to another row name it with a foreign key whose
-- delete takes them along (or, for a measurement time, refuses while parameters use it).
--
-- SQLite changes neither in place: each table is made anew under another name, filled, the
-- old one dropped and the new one renamed, and its indexes and triggers made again. The
-- server runs a script marked as this one with foreign keys off and the old rename rules, so
-- the drops take nothing along and views keep their text; it refuses the script when an index,
-- trigger or view is gone afterwards. A column added to one of these tables by an earlier
-- script makes the copy fail by its column count, rather than lose the column.

-- Rows left behind by earlier deletes belong to no row any more (their trial, parameter, note, ...
-- is gone) and could only ever reappear under a new row that was given the old id: they go.
DELETE FROM org50notater WHERE kardex_id IS NOT NULL AND kardex_id NOT IN (SELECT id FROM kardex);
DELETE FROM org_stof WHERE kardex_id IS NOT NULL AND kardex_id NOT IN (SELECT id FROM kardex);
DELETE FROM fsdesign WHERE kardex_id IS NOT NULL AND kardex_id NOT IN (SELECT id FROM kardex);
DELETE FROM designlog WHERE kardex_id IS NOT NULL AND kardex_id NOT IN (SELECT id FROM kardex);
DELETE FROM fakbet WHERE kardex_id IS NOT NULL AND kardex_id NOT IN (SELECT id FROM kardex);
DELETE FROM maaltid WHERE kardex_id IS NOT NULL AND kardex_id NOT IN (SELECT id FROM kardex);
DELETE FROM maalparm WHERE kardex_id IS NOT NULL AND kardex_id NOT IN (SELECT id FROM kardex);
DELETE FROM notater WHERE kardex_id IS NOT NULL AND kardex_id NOT IN (SELECT id FROM kardex);
DELETE FROM aktivitet WHERE kardex_id IS NOT NULL AND kardex_id NOT IN (SELECT id FROM kardex);
DELETE FROM kardex_forholdstalsled WHERE kardex_id IS NOT NULL AND kardex_id NOT IN (SELECT id FROM kardex);
DELETE FROM kardex_delklas WHERE kardex_id IS NOT NULL AND kardex_id NOT IN (SELECT id FROM kardex);
DELETE FROM kardex_dokument WHERE kardex_id IS NOT NULL AND kardex_id NOT IN (SELECT id FROM kardex);
DELETE FROM forsoeg_terminal WHERE kardex_id IS NOT NULL AND kardex_id NOT IN (SELECT id FROM kardex);
DELETE FROM ledtxt WHERE kardex_id IS NOT NULL AND kardex_id NOT IN (SELECT id FROM kardex);
DELETE FROM forsbeh WHERE kardex_id IS NOT NULL AND kardex_id NOT IN (SELECT id FROM kardex);
DELETE FROM forsdos WHERE kardex_id IS NOT NULL AND kardex_id NOT IN (SELECT id FROM kardex);
DELETE FROM sekmid WHERE kardex_id IS NOT NULL AND kardex_id NOT IN (SELECT id FROM kardex);
DELETE FROM design WHERE kardex_id IS NOT NULL AND kardex_id NOT IN (SELECT id FROM kardex);
DELETE FROM org_st1 WHERE org_stof_id IS NOT NULL AND org_stof_id NOT IN (SELECT id FROM org_stof);
DELETE FROM parcmaal WHERE maalparm_id IS NOT NULL AND maalparm_id NOT IN (SELECT id FROM maalparm);
DELETE FROM ledmaal WHERE maalparm_id IS NOT NULL AND maalparm_id NOT IN (SELECT id FROM maalparm);
DELETE FROM forsmaal WHERE maalparm_id IS NOT NULL AND maalparm_id NOT IN (SELECT id FROM maalparm);
DELETE FROM ledfra_parcmaal WHERE maalparm_id IS NOT NULL AND maalparm_id NOT IN (SELECT id FROM maalparm);
DELETE FROM ledfra_ledmaal WHERE maalparm_id IS NOT NULL AND maalparm_id NOT IN (SELECT id FROM maalparm);
DELETE FROM ht_applied WHERE maalparm_id IS NOT NULL AND maalparm_id NOT IN (SELECT id FROM maalparm);
DELETE FROM notater_language WHERE notater_id IS NOT NULL AND notater_id NOT IN (SELECT id FROM notater);
DELETE FROM notaterfoto WHERE id IS NOT NULL AND id NOT IN (SELECT id FROM notater);
DELETE FROM forsoeg_terminal WHERE terminal_id IS NOT NULL AND terminal_id NOT IN (SELECT id FROM terminaler);
DELETE FROM ht_applied WHERE terminal_id IS NOT NULL AND terminal_id NOT IN (SELECT id FROM terminaler);
DELETE FROM detaillog WHERE masterlog_id IS NOT NULL AND masterlog_id NOT IN (SELECT id FROM masterlog);
DELETE FROM forsbeh WHERE ledtxt_id IS NOT NULL AND ledtxt_id NOT IN (SELECT id FROM ledtxt);
DELETE FROM forsbeh_language WHERE forsbeh_id IS NOT NULL AND forsbeh_id NOT IN (SELECT id FROM forsbeh);
DELETE FROM forsdos WHERE forsbeh_id IS NOT NULL AND forsbeh_id NOT IN (SELECT id FROM forsbeh);
DELETE FROM gp_proeve WHERE forsbeh_id IS NOT NULL AND forsbeh_id NOT IN (SELECT id FROM forsbeh);
DELETE FROM sekmid WHERE forsdos_id IS NOT NULL AND forsdos_id NOT IN (SELECT id FROM forsdos);
DELETE FROM gp_proeve WHERE forsdos_id IS NOT NULL AND forsdos_id NOT IN (SELECT id FROM forsdos);
DELETE FROM gp_proeve WHERE sekmid_id IS NOT NULL AND sekmid_id NOT IN (SELECT id FROM sekmid);
DELETE FROM forsbehp_language WHERE forsbehp_id IS NOT NULL AND forsbehp_id NOT IN (SELECT id FROM forsbehp);

-- kardex
CREATE TABLE kardex_rebuilt (
    id INTEGER PRIMARY KEY AUTOINCREMENT, Tvk_Nr INTEGER NOT NULL, HOSTAAR TEXT NOT NULL, egetnr INTEGER, PLANNR TEXT, LBNR TEXT,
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
    glob_dato TEXT, sidst_beregnet TEXT, sidst_udskrevet TEXT, plan_owner_tvk INTEGER, ht_rettet TEXT);
INSERT INTO kardex_rebuilt SELECT * FROM kardex;
DROP TABLE kardex;
ALTER TABLE kardex_rebuilt RENAME TO kardex;
CREATE TRIGGER kardex_del_terminal AFTER DELETE ON kardex BEGIN
    DELETE FROM forsoeg_terminal WHERE kardex_id = OLD.id;
END;

-- forsvrt
CREATE TABLE forsvrt_rebuilt (
    id INTEGER PRIMARY KEY AUTOINCREMENT, tvk_nr INTEGER NOT NULL, NAVN TEXT, ADR1 TEXT, ADR2 TEXT, POSTNR TEXT, TLFNR TEXT,
    mobiltlf TEXT, email TEXT, aktiv TEXT, EkstraInformation TEXT);
INSERT INTO forsvrt_rebuilt SELECT * FROM forsvrt;
DROP TABLE forsvrt;
ALTER TABLE forsvrt_rebuilt RENAME TO forsvrt;

-- forsoegsgrupper
CREATE TABLE forsoegsgrupper_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT, Tvk_nr INTEGER NOT NULL, NAVN TEXT);
INSERT INTO forsoegsgrupper_rebuilt SELECT * FROM forsoegsgrupper;
DROP TABLE forsoegsgrupper;
ALTER TABLE forsoegsgrupper_rebuilt RENAME TO forsoegsgrupper;

-- markbeh
CREATE TABLE markbeh_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT, kardex_id INTEGER NOT NULL REFERENCES kardex (id) ON DELETE CASCADE,
    DATO TEXT, STADIUM TEXT, LSNNR TEXT, MGD REAL, OMFANG TEXT);
INSERT INTO markbeh_rebuilt SELECT * FROM markbeh;
DROP TABLE markbeh;
ALTER TABLE markbeh_rebuilt RENAME TO markbeh;

-- org50notater
CREATE TABLE org50notater_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT, kardex_id INTEGER NOT NULL, Aar_lsnnr TEXT, Saedskifte_lsnnr TEXT,
    Halm TEXT, OrgTilf_lsnnr TEXT, Sikkerhed_lsnnr TEXT,
    FOREIGN KEY (kardex_id) REFERENCES kardex (id) ON DELETE CASCADE);
INSERT INTO org50notater_rebuilt SELECT * FROM org50notater;
DROP TABLE org50notater;
ALTER TABLE org50notater_rebuilt RENAME TO org50notater;

-- org_stof
CREATE TABLE org_stof_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT, kardex_id INTEGER NOT NULL, AAR TEXT, AFGRNR TEXT, E_AFGR TEXT,
    PLOVTID TEXT, PLOVAAR TEXT, H_NEDM TEXT,
    FOREIGN KEY (kardex_id) REFERENCES kardex (id) ON DELETE CASCADE);
INSERT INTO org_stof_rebuilt SELECT * FROM org_stof;
DROP TABLE org_stof;
ALTER TABLE org_stof_rebuilt RENAME TO org_stof;

-- org_st1
CREATE TABLE org_st1_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT, org_stof_id INTEGER NOT NULL, UDB_AAR TEXT, LSNNR TEXT, MGD REAL,
    UDB_TID TEXT,
    FOREIGN KEY (org_stof_id) REFERENCES org_stof (id) ON DELETE CASCADE);
INSERT INTO org_st1_rebuilt SELECT * FROM org_st1;
DROP TABLE org_st1;
ALTER TABLE org_st1_rebuilt RENAME TO org_st1;

-- fsdesign
CREATE TABLE fsdesign_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT, kardex_id INTEGER NOT NULL, raekker INTEGER, antgent INTEGER,
    forsnr TEXT, faktor1 INTEGER, faktor2 INTEGER, faktor3 INTEGER, faktor4 INTEGER, randomno INTEGER, parclgd REAL,
    parcbrd REAL, ledprdelblok INTEGER, vaerneraekker TEXT, tommealphaled INTEGER, vaern TEXT,
    FOREIGN KEY (kardex_id) REFERENCES kardex (id) ON DELETE CASCADE);
INSERT INTO fsdesign_rebuilt SELECT * FROM fsdesign;
DROP TABLE fsdesign;
ALTER TABLE fsdesign_rebuilt RENAME TO fsdesign;

-- designlog
CREATE TABLE designlog_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT, kardex_id INTEGER NOT NULL, designLog TEXT,
    FOREIGN KEY (kardex_id) REFERENCES kardex (id) ON DELETE CASCADE);
INSERT INTO designlog_rebuilt SELECT * FROM designlog;
DROP TABLE designlog;
ALTER TABLE designlog_rebuilt RENAME TO designlog;

-- fakbet
CREATE TABLE fakbet_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT, kardex_id INTEGER NOT NULL, FAKNR INTEGER, FAKBET TEXT, STATUS TEXT,
    FOREIGN KEY (kardex_id) REFERENCES kardex (id) ON DELETE CASCADE);
INSERT INTO fakbet_rebuilt SELECT * FROM fakbet;
DROP TABLE fakbet;
ALTER TABLE fakbet_rebuilt RENAME TO fakbet;

-- forsbeh_language
CREATE TABLE forsbeh_language_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT, forsbeh_id INTEGER NOT NULL, supbeh TEXT, languageid TEXT,
    FOREIGN KEY (forsbeh_id) REFERENCES forsbeh (id) ON DELETE CASCADE);
INSERT INTO forsbeh_language_rebuilt SELECT * FROM forsbeh_language;
DROP TABLE forsbeh_language;
ALTER TABLE forsbeh_language_rebuilt RENAME TO forsbeh_language;

-- maaltid
CREATE TABLE maaltid_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT, kardex_id INTEGER NOT NULL, MAALTID TEXT, stadium1 TEXT, stadium2 TEXT,
    dato1 TEXT, mtbetnr TEXT, MAAL_OPR TEXT DEFAULT 'C',
    FOREIGN KEY (kardex_id) REFERENCES kardex (id) ON DELETE CASCADE);
INSERT INTO maaltid_rebuilt SELECT * FROM maaltid;
DROP TABLE maaltid;
ALTER TABLE maaltid_rebuilt RENAME TO maaltid;
CREATE TRIGGER ht_maaltid_ins AFTER INSERT ON maaltid BEGIN
    UPDATE kardex SET ht_rettet = strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime') WHERE id = NEW.kardex_id;
END;
CREATE TRIGGER ht_maaltid_upd AFTER UPDATE ON maaltid BEGIN
    UPDATE kardex SET ht_rettet = strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime') WHERE id = NEW.kardex_id;
END;
CREATE TRIGGER ht_maaltid_del AFTER DELETE ON maaltid BEGIN
    UPDATE kardex SET ht_rettet = strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime') WHERE id = OLD.kardex_id;
END;
CREATE INDEX ix_maaltid_trial ON maaltid (kardex_id);

-- maalparm
CREATE TABLE maalparm_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT, kardex_id INTEGER NOT NULL, maaltid_id INTEGER, NIVEAU TEXT,
    LSNNR TEXT, DATO TEXT, UDFOERT TEXT, STADIUM TEXT, MAALFLAD REAL, MP_OK TEXT, MP_STATUS INTEGER, MAAL_OPR TEXT,
    RETTETAF TEXT, HT_STATUS INTEGER, IndsendtDato TEXT, BeregnTypeId INTEGER, DefaultBeregnTypeId INTEGER,
    ExBeregnTypeDisplayText TEXT, IndsendtDatoOn INTEGER, maal_nr INTEGER, suptxt TEXT,
    FOREIGN KEY (kardex_id) REFERENCES kardex (id) ON DELETE CASCADE,
    FOREIGN KEY (maaltid_id) REFERENCES maaltid (id) ON DELETE RESTRICT);
INSERT INTO maalparm_rebuilt SELECT * FROM maalparm;
DROP TABLE maalparm;
ALTER TABLE maalparm_rebuilt RENAME TO maalparm;
CREATE TRIGGER maalparm_status_udfoert AFTER UPDATE OF UDFOERT ON maalparm
WHEN NEW.UDFOERT IS NOT OLD.UDFOERT BEGIN
    UPDATE maalparm SET MP_STATUS = 4 WHERE id = NEW.id AND NEW.UDFOERT = 'Nej';
    
    UPDATE maalparm SET MP_STATUS = (EXISTS (SELECT 1 FROM parcmaal WHERE maalparm_id = NEW.id)
        OR EXISTS (SELECT 1 FROM ledmaal WHERE maalparm_id = NEW.id)
        OR EXISTS (SELECT 1 FROM forsmaal WHERE maalparm_id = NEW.id))
    WHERE id = NEW.id AND NEW.UDFOERT IS NOT 'Nej' AND coalesce(NEW.MP_STATUS, 0) = 4;
END;
CREATE TRIGGER ht_maalparm_ins AFTER INSERT ON maalparm BEGIN
    UPDATE kardex SET ht_rettet = strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime') WHERE id = NEW.kardex_id;
END;
CREATE TRIGGER ht_maalparm_upd AFTER UPDATE ON maalparm BEGIN
    UPDATE kardex SET ht_rettet = strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime') WHERE id = NEW.kardex_id;
END;
CREATE TRIGGER ht_maalparm_del AFTER DELETE ON maalparm BEGIN
    UPDATE kardex SET ht_rettet = strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime') WHERE id = OLD.kardex_id;
END;
CREATE INDEX ix_maalparm_time ON maalparm (maaltid_id);
CREATE INDEX ix_maalparm_trial ON maalparm (kardex_id);

-- parcmaal
CREATE TABLE parcmaal_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT, maalparm_id INTEGER NOT NULL, INTNR INTEGER, VAERDI REAL,
    outlayer INTEGER, UdenVaernNr INTEGER,
    FOREIGN KEY (maalparm_id) REFERENCES maalparm (id) ON DELETE CASCADE);
INSERT INTO parcmaal_rebuilt SELECT * FROM parcmaal;
DROP TABLE parcmaal;
ALTER TABLE parcmaal_rebuilt RENAME TO parcmaal;
CREATE INDEX ix_parcmaal_parm ON parcmaal (maalparm_id, INTNR);

-- ledmaal
CREATE TABLE ledmaal_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT, maalparm_id INTEGER NOT NULL, VAERDI REAL, LF1 INTEGER, LF2 INTEGER,
    LF3 INTEGER, LF4 INTEGER,
    FOREIGN KEY (maalparm_id) REFERENCES maalparm (id) ON DELETE CASCADE);
INSERT INTO ledmaal_rebuilt SELECT * FROM ledmaal;
DROP TABLE ledmaal;
ALTER TABLE ledmaal_rebuilt RENAME TO ledmaal;
CREATE INDEX ix_ledmaal_parm ON ledmaal (maalparm_id);

-- forsmaal
CREATE TABLE forsmaal_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT, maalparm_id INTEGER NOT NULL, VAERDI REAL,
    FOREIGN KEY (maalparm_id) REFERENCES maalparm (id) ON DELETE CASCADE);
INSERT INTO forsmaal_rebuilt SELECT * FROM forsmaal;
DROP TABLE forsmaal;
ALTER TABLE forsmaal_rebuilt RENAME TO forsmaal;
CREATE INDEX ix_forsmaal_parm ON forsmaal (maalparm_id);

-- notater
CREATE TABLE notater_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT, kardex_id INTEGER NOT NULL, DATO TEXT, lsnnr TEXT, konsnr TEXT,
    FileExt TEXT,
    FOREIGN KEY (kardex_id) REFERENCES kardex (id) ON DELETE CASCADE);
INSERT INTO notater_rebuilt SELECT * FROM notater;
DROP TABLE notater;
ALTER TABLE notater_rebuilt RENAME TO notater;

-- notater_language
CREATE TABLE notater_language_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT, notater_id INTEGER NOT NULL, languageid TEXT NOT NULL,
    tid TEXT, notat TEXT,
    FOREIGN KEY (notater_id) REFERENCES notater (id) ON DELETE CASCADE);
INSERT INTO notater_language_rebuilt SELECT * FROM notater_language;
DROP TABLE notater_language;
ALTER TABLE notater_language_rebuilt RENAME TO notater_language;

-- aktivitet
CREATE TABLE aktivitet_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT, kardex_id INTEGER NOT NULL, Maaltid TEXT, MtBet TEXT, Status TEXT,
    Stadium1 TEXT, Dato1 TEXT, PlanStadium TEXT, PlanDato TEXT, Type TEXT, Tekst TEXT, UgeFlyt INTEGER,
    Stadium1Dato TEXT, ugenr INTEGER, aar INTEGER,
    FOREIGN KEY (kardex_id) REFERENCES kardex (id) ON DELETE CASCADE);
INSERT INTO aktivitet_rebuilt SELECT * FROM aktivitet;
DROP TABLE aktivitet;
ALTER TABLE aktivitet_rebuilt RENAME TO aktivitet;

-- terminaler
CREATE TABLE terminaler_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT, tvk_nr INTEGER NOT NULL, nr INTEGER, navn TEXT, lastupdatepc TEXT,
    lastupdateht TEXT);
INSERT INTO terminaler_rebuilt SELECT * FROM terminaler;
DROP TABLE terminaler;
ALTER TABLE terminaler_rebuilt RENAME TO terminaler;
CREATE TRIGGER terminaler_del AFTER DELETE ON terminaler BEGIN
    DELETE FROM forsoeg_terminal WHERE terminal_id = OLD.id;
    DELETE FROM ht_applied WHERE terminal_id = OLD.id;
END;

-- masterlog
CREATE TABLE masterlog_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT, tvk_nr INTEGER NOT NULL, type TEXT, dato TEXT, terminalNr INTEGER,
    logtxt TEXT);
INSERT INTO masterlog_rebuilt SELECT * FROM masterlog;
DROP TABLE masterlog;
ALTER TABLE masterlog_rebuilt RENAME TO masterlog;

-- detaillog
CREATE TABLE detaillog_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT, masterlog_id INTEGER NOT NULL, kardex_id INTEGER, logtxt TEXT,
    FOREIGN KEY (masterlog_id) REFERENCES masterlog (id) ON DELETE CASCADE);
INSERT INTO detaillog_rebuilt SELECT * FROM detaillog;
DROP TABLE detaillog;
ALTER TABLE detaillog_rebuilt RENAME TO detaillog;

-- kardex_delklas
CREATE TABLE kardex_delklas_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT, kardex_id INTEGER NOT NULL, type_id INTEGER NOT NULL,
    UNIQUE (kardex_id, type_id),
    FOREIGN KEY (kardex_id) REFERENCES kardex (id) ON DELETE CASCADE);
INSERT INTO kardex_delklas_rebuilt SELECT * FROM kardex_delklas;
DROP TABLE kardex_delklas;
ALTER TABLE kardex_delklas_rebuilt RENAME TO kardex_delklas;

-- ledtxt
CREATE TABLE ledtxt_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT, kardex_id INTEGER NOT NULL, FAKNR INTEGER NOT NULL, LEDNR INTEGER NOT NULL,
    status TEXT DEFAULT 'A', OPTMARK TEXT, AFPRSTAT TEXT, AfgrNr TEXT, EAfgrNr TEXT,
    FOREIGN KEY (kardex_id) REFERENCES kardex (id) ON DELETE CASCADE);
INSERT INTO ledtxt_rebuilt SELECT * FROM ledtxt;
DROP TABLE ledtxt;
ALTER TABLE ledtxt_rebuilt RENAME TO ledtxt;
CREATE INDEX ledtxt_kardex ON ledtxt (kardex_id, FAKNR, LEDNR);

-- forsbeh
CREATE TABLE forsbeh_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT, kardex_id INTEGER NOT NULL, ledtxt_id INTEGER NOT NULL, BEH_NR INTEGER,
    status TEXT DEFAULT 'A', UDFOERT TEXT DEFAULT 'Ja', DATO TEXT, STADIUM TEXT, fb_ok TEXT DEFAULT 'Nej',
    behtidnr TEXT, stadium1 TEXT, stadium2 TEXT, dato1 TEXT, oprind TEXT,
    FOREIGN KEY (kardex_id) REFERENCES kardex (id) ON DELETE CASCADE,
    FOREIGN KEY (ledtxt_id) REFERENCES ledtxt (id) ON DELETE CASCADE);
INSERT INTO forsbeh_rebuilt SELECT * FROM forsbeh;
DROP TABLE forsbeh;
ALTER TABLE forsbeh_rebuilt RENAME TO forsbeh;
CREATE INDEX forsbeh_ledtxt ON forsbeh (ledtxt_id);

-- forsdos
CREATE TABLE forsdos_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT, kardex_id INTEGER NOT NULL, forsbeh_id INTEGER NOT NULL, lsnnr TEXT,
    mgd REAL, status TEXT DEFAULT 'A', oprind TEXT,
    FOREIGN KEY (kardex_id) REFERENCES kardex (id) ON DELETE CASCADE,
    FOREIGN KEY (forsbeh_id) REFERENCES forsbeh (id) ON DELETE CASCADE);
INSERT INTO forsdos_rebuilt SELECT * FROM forsdos;
DROP TABLE forsdos;
ALTER TABLE forsdos_rebuilt RENAME TO forsdos;
CREATE INDEX forsdos_forsbeh ON forsdos (forsbeh_id);

-- sekmid
CREATE TABLE sekmid_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT, kardex_id INTEGER NOT NULL, forsdos_id INTEGER NOT NULL, lsnnr TEXT,
    mgd REAL, status TEXT DEFAULT 'A', oprind TEXT,
    FOREIGN KEY (kardex_id) REFERENCES kardex (id) ON DELETE CASCADE,
    FOREIGN KEY (forsdos_id) REFERENCES forsdos (id) ON DELETE CASCADE);
INSERT INTO sekmid_rebuilt SELECT * FROM sekmid;
DROP TABLE sekmid;
ALTER TABLE sekmid_rebuilt RENAME TO sekmid;
CREATE INDEX sekmid_forsdos ON sekmid (forsdos_id);

-- gp_proeve
CREATE TABLE gp_proeve_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT, forsbeh_id INTEGER, forsdos_id INTEGER, sekmid_id INTEGER,
    FOREIGN KEY (forsbeh_id) REFERENCES forsbeh (id) ON DELETE CASCADE,
    FOREIGN KEY (forsdos_id) REFERENCES forsdos (id) ON DELETE CASCADE,
    FOREIGN KEY (sekmid_id) REFERENCES sekmid (id) ON DELETE CASCADE);
INSERT INTO gp_proeve_rebuilt SELECT * FROM gp_proeve;
DROP TABLE gp_proeve;
ALTER TABLE gp_proeve_rebuilt RENAME TO gp_proeve;

-- planid
CREATE TABLE planid_rebuilt (
    id INTEGER PRIMARY KEY AUTOINCREMENT, tvk_nr INTEGER NOT NULL REFERENCES trivelsksenheder (tvk_nr), fagomr INTEGER NOT NULL,
    PLANNR TEXT NOT NULL, FORDDATO TEXT, MAXANTAL INTEGER, DATO_OPR TEXT, PROJNR INTEGER, ANTGENT INTEGER,
    FORSTSK REAL, PARCMIN REAL, AFGRNR TEXT, FORSNR TEXT, HOSTAAR TEXT NOT NULL, RAEKKER INTEGER, UDFAAR INTEGER,
    F1 INTEGER, F2 INTEGER, F3 INTEGER, F4 INTEGER, HPARCEL REAL, STDLF1 INTEGER, STDLF2 INTEGER, STDLF3 INTEGER,
    STDLF4 INTEGER, EAFGRNR TEXT, MUDBLED INTEGER, ANL_DATO TEXT, UDS_DATO TEXT, FAGKONS TEXT, KOPIFRA TEXT,
    SORTINFO TEXT, GLOBDATO TEXT, INETBEST TEXT, GODKENDT TEXT, KILDEID INTEGER, NETTOMU TEXT, INETKEMI TEXT,
    INETGDN TEXT, TYSFSID TEXT, typenr TEXT, vaern TEXT, offentlig INTEGER DEFAULT 0, category TEXT,
    variety_testtype TEXT, order_type TEXT, design_owner TEXT, countryid TEXT, sponsor TEXT, AEClassic TEXT,
    AETravik TEXT, BeregningsModelId INTEGER, ForsoegsTypeId INTEGER, FORSTSK_EFT REAL, PlanAnsvarligKonsNr TEXT,
    
    foersteaar TEXT, forlaenget_fra INTEGER);
INSERT INTO planid_rebuilt SELECT * FROM planid;
DROP TABLE planid;
ALTER TABLE planid_rebuilt RENAME TO planid;
CREATE INDEX planid_list ON planid (tvk_nr, HOSTAAR, fagomr);
CREATE TRIGGER planid_basis_check_update BEFORE UPDATE OF BeregningsModelId, FORSNR, ForsoegsTypeId,
    PlanAnsvarligKonsNr ON planid
BEGIN
    SELECT RAISE(ABORT, 'Beregningsmodellen hører ikke til planens forsøgstype')
     WHERE NEW.BeregningsModelId IS NOT NULL
       AND EXISTS (SELECT 1 FROM design_types d WHERE d.lsnnr = NEW.FORSNR)
       AND NOT EXISTS (SELECT 1 FROM BeregningsModelLookup_View v JOIN design_types d
                         ON d.design_type_id = v.DesignTypeId
                       WHERE d.lsnnr = NEW.FORSNR AND v.BeregningsModelId = NEW.BeregningsModelId);
    SELECT RAISE(ABORT, 'Ukendt forsøgstype')
     WHERE NEW.ForsoegsTypeId IS NOT NULL
       AND NOT EXISTS (SELECT 1 FROM forsoegstype f WHERE f.forsoegstype_id = NEW.ForsoegsTypeId);
    SELECT RAISE(ABORT, 'Planansvarlig er ikke en konsulent')
     WHERE trim(coalesce(NEW.PlanAnsvarligKonsNr, '')) <> ''
       AND NOT EXISTS (SELECT 1 FROM users u WHERE u.kons_nr = NEW.PlanAnsvarligKonsNr);
END;

-- planid_language
CREATE TABLE planid_language_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT, planid_id INTEGER NOT NULL REFERENCES planid (id) ON DELETE CASCADE,
    TITEL TEXT, BESTTXT TEXT, languageid TEXT NOT NULL);
INSERT INTO planid_language_rebuilt SELECT * FROM planid_language;
DROP TABLE planid_language;
ALTER TABLE planid_language_rebuilt RENAME TO planid_language;

-- planid_tilskudstekstp_language
CREATE TABLE planid_tilskudstekstp_language_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT,
    planid_id INTEGER NOT NULL REFERENCES planid (id) ON DELETE CASCADE, tilskudstekst TEXT, languageid TEXT NOT NULL);
INSERT INTO planid_tilskudstekstp_language_rebuilt SELECT * FROM planid_tilskudstekstp_language;
DROP TABLE planid_tilskudstekstp_language;
ALTER TABLE planid_tilskudstekstp_language_rebuilt RENAME TO planid_tilskudstekstp_language;

-- fakbetp_language
CREATE TABLE fakbetp_language_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT, fakbetp_id INTEGER, fakbet TEXT, languageid TEXT NOT NULL,
    planid_id INTEGER NOT NULL REFERENCES planid (id) ON DELETE CASCADE, FAKNR INTEGER);
INSERT INTO fakbetp_language_rebuilt SELECT * FROM fakbetp_language;
DROP TABLE fakbetp_language;
ALTER TABLE fakbetp_language_rebuilt RENAME TO fakbetp_language;

-- grundbehp
CREATE TABLE grundbehp_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT, planid_id INTEGER NOT NULL REFERENCES planid (id) ON DELETE CASCADE,
    BEH_NR INTEGER, LSNNR TEXT, MGD REAL, GPROVNR INTEGER, OMFANG TEXT);
INSERT INTO grundbehp_rebuilt SELECT * FROM grundbehp;
DROP TABLE grundbehp;
ALTER TABLE grundbehp_rebuilt RENAME TO grundbehp;

-- gproverp
CREATE TABLE gproverp_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT, planid_id INTEGER NOT NULL REFERENCES planid (id) ON DELETE CASCADE,
    GPROVNR INTEGER, LSNNR TEXT, LABNR TEXT);
INSERT INTO gproverp_rebuilt SELECT * FROM gproverp;
DROP TABLE gproverp;
ALTER TABLE gproverp_rebuilt RENAME TO gproverp;

-- gproverap
CREATE TABLE gproverap_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT, gproverp_id INTEGER NOT NULL REFERENCES gproverp (id) ON DELETE CASCADE,
    LSNNR TEXT);
INSERT INTO gproverap_rebuilt SELECT * FROM gproverap;
DROP TABLE gproverap;
ALTER TABLE gproverap_rebuilt RENAME TO gproverap;

-- maaltidp
CREATE TABLE maaltidp_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT, planid_id INTEGER NOT NULL REFERENCES planid (id) ON DELETE CASCADE,
    MAALTID TEXT, STADIUM1 TEXT, STADIUM2 TEXT, DATO1 TEXT, mtbetnr TEXT);
INSERT INTO maaltidp_rebuilt SELECT * FROM maaltidp;
DROP TABLE maaltidp;
ALTER TABLE maaltidp_rebuilt RENAME TO maaltidp;

-- maaltidp_language
CREATE TABLE maaltidp_language_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT,
    maaltidp_id INTEGER NOT NULL REFERENCES maaltidp (id) ON DELETE CASCADE, languageid TEXT NOT NULL, suptxt1 TEXT);
INSERT INTO maaltidp_language_rebuilt SELECT * FROM maaltidp_language;
DROP TABLE maaltidp_language;
ALTER TABLE maaltidp_language_rebuilt RENAME TO maaltidp_language;

-- maalparmp
CREATE TABLE maalparmp_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT, maaltidp_id INTEGER NOT NULL REFERENCES maaltidp (id) ON DELETE CASCADE,
    NIVEAU TEXT, LSNNR TEXT);
INSERT INTO maalparmp_rebuilt SELECT * FROM maalparmp;
DROP TABLE maalparmp;
ALTER TABLE maalparmp_rebuilt RENAME TO maalparmp;

-- maalparmp_language
CREATE TABLE maalparmp_language_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT,
    maalparmp_id INTEGER NOT NULL REFERENCES maalparmp (id) ON DELETE CASCADE, languageid TEXT NOT NULL, supmaal1 TEXT);
INSERT INTO maalparmp_language_rebuilt SELECT * FROM maalparmp_language;
DROP TABLE maalparmp_language;
ALTER TABLE maalparmp_language_rebuilt RENAME TO maalparmp_language;

-- analyserp
CREATE TABLE analyserp_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT, maalparmp_id INTEGER NOT NULL REFERENCES maalparmp (id) ON DELETE CASCADE,
    LSNNR TEXT);
INSERT INTO analyserp_rebuilt SELECT * FROM analyserp;
DROP TABLE analyserp;
ALTER TABLE analyserp_rebuilt RENAME TO analyserp;

-- ledfrap
CREATE TABLE ledfrap_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT, maalparmp_id INTEGER NOT NULL REFERENCES maalparmp (id) ON DELETE CASCADE,
    LF1 INTEGER, LF2 INTEGER, LF3 INTEGER, LF4 INTEGER);
INSERT INTO ledfrap_rebuilt SELECT * FROM ledfrap;
DROP TABLE ledfrap;
ALTER TABLE ledfrap_rebuilt RENAME TO ledfrap;

-- gentagelsefrap
CREATE TABLE gentagelsefrap_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT,
    maalparmp_id INTEGER NOT NULL REFERENCES maalparmp (id) ON DELETE CASCADE, GENT INTEGER);
INSERT INTO gentagelsefrap_rebuilt SELECT * FROM gentagelsefrap;
DROP TABLE gentagelsefrap;
ALTER TABLE gentagelsefrap_rebuilt RENAME TO gentagelsefrap;

-- valgtxt
CREATE TABLE valgtxt_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT, LSNNR TEXT, planid_id INTEGER NOT NULL REFERENCES planid (id) ON DELETE CASCADE,
    placering INTEGER, tekstnr INTEGER, afsnits_navn TEXT);
INSERT INTO valgtxt_rebuilt SELECT * FROM valgtxt;
DROP TABLE valgtxt;
ALTER TABLE valgtxt_rebuilt RENAME TO valgtxt;
CREATE INDEX valgtxt_plan_placement ON valgtxt (planid_id, placering, tekstnr);

-- valgtxt_language
CREATE TABLE valgtxt_language_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT, valgtxt_id INTEGER NOT NULL REFERENCES valgtxt (id) ON DELETE CASCADE,
    afsnits_navn TEXT, tekst TEXT, languageid TEXT NOT NULL);
INSERT INTO valgtxt_language_rebuilt SELECT * FROM valgtxt_language;
DROP TABLE valgtxt_language;
ALTER TABLE valgtxt_language_rebuilt RENAME TO valgtxt_language;
CREATE TRIGGER valgtxt_language_da_name AFTER UPDATE OF afsnits_navn ON valgtxt_language
WHEN NEW.languageid = 'da' BEGIN
    UPDATE valgtxt SET afsnits_navn = NEW.afsnits_navn WHERE id = NEW.valgtxt_id;
END;

-- skitse
CREATE TABLE skitse_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT, planid_id INTEGER NOT NULL REFERENCES planid (id) ON DELETE CASCADE,
    skitsenr INTEGER, filnavn TEXT);
INSERT INTO skitse_rebuilt SELECT * FROM skitse;
DROP TABLE skitse;
ALTER TABLE skitse_rebuilt RENAME TO skitse;
CREATE TRIGGER skitse_number AFTER INSERT ON skitse WHEN NEW.skitsenr IS NULL BEGIN
    UPDATE skitse SET skitsenr = (SELECT coalesce(max(s.skitsenr), 0) + 1 FROM skitse s
        WHERE s.planid_id = NEW.planid_id AND s.id <> NEW.id) WHERE id = NEW.id;
END;
CREATE TRIGGER skitse_content AFTER INSERT ON skitse BEGIN
    INSERT OR IGNORE INTO skitseindhold (id, filindhold) VALUES (NEW.id, NULL);
END;

-- planret
CREATE TABLE planret_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT, planid_id INTEGER NOT NULL REFERENCES planid (id) ON DELETE CASCADE,
    publiceres TEXT, aendring TEXT, RETTET TEXT, kvalitetsfejl TEXT);
INSERT INTO planret_rebuilt SELECT * FROM planret;
DROP TABLE planret;
ALTER TABLE planret_rebuilt RENAME TO planret;

-- planret_language
CREATE TABLE planret_language_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT, planret_id INTEGER NOT NULL REFERENCES planret (id) ON DELETE CASCADE,
    aendring TEXT, languageid TEXT NOT NULL);
INSERT INTO planret_language_rebuilt SELECT * FROM planret_language;
DROP TABLE planret_language;
ALTER TABLE planret_language_rebuilt RENAME TO planret_language;

-- tp_afvigerrapport
CREATE TABLE tp_afvigerrapport_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT,
    planid_id INTEGER NOT NULL REFERENCES planid (id) ON DELETE CASCADE,
    SKET TEXT, AARSAG TEXT, LOESNING TEXT, INI TEXT);
INSERT INTO tp_afvigerrapport_rebuilt SELECT * FROM tp_afvigerrapport;
DROP TABLE tp_afvigerrapport;
ALTER TABLE tp_afvigerrapport_rebuilt RENAME TO tp_afvigerrapport;

-- ledtxtp
CREATE TABLE ledtxtp_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT, planid_id INTEGER NOT NULL REFERENCES planid (id) ON DELETE CASCADE,
    FAKNR INTEGER NOT NULL, LEDNR INTEGER NOT NULL, AFPRSTAT TEXT, OPTMARK TEXT, AfgrNr TEXT, EAfgrNr TEXT);
INSERT INTO ledtxtp_rebuilt SELECT * FROM ledtxtp;
DROP TABLE ledtxtp;
ALTER TABLE ledtxtp_rebuilt RENAME TO ledtxtp;
CREATE INDEX ledtxtp_plan ON ledtxtp (planid_id, FAKNR, LEDNR);
CREATE TRIGGER ledtxtp_count_insert AFTER INSERT ON ledtxtp BEGIN
    UPDATE planid SET
        F1 = (SELECT count(*) FROM ledtxtp l WHERE l.planid_id = planid.id AND l.FAKNR = 1),
        F2 = (SELECT count(*) FROM ledtxtp l WHERE l.planid_id = planid.id AND l.FAKNR = 2),
        F3 = (SELECT count(*) FROM ledtxtp l WHERE l.planid_id = planid.id AND l.FAKNR = 3),
        F4 = (SELECT count(*) FROM ledtxtp l WHERE l.planid_id = planid.id AND l.FAKNR = 4)
    WHERE id = NEW.planid_id;
END;
CREATE TRIGGER ledtxtp_count_delete AFTER DELETE ON ledtxtp BEGIN
    UPDATE planid SET
        F1 = (SELECT count(*) FROM ledtxtp l WHERE l.planid_id = planid.id AND l.FAKNR = 1),
        F2 = (SELECT count(*) FROM ledtxtp l WHERE l.planid_id = planid.id AND l.FAKNR = 2),
        F3 = (SELECT count(*) FROM ledtxtp l WHERE l.planid_id = planid.id AND l.FAKNR = 3),
        F4 = (SELECT count(*) FROM ledtxtp l WHERE l.planid_id = planid.id AND l.FAKNR = 4)
    WHERE id = OLD.planid_id;
END;
CREATE TRIGGER ledtxtp_count_move AFTER UPDATE OF planid_id, FAKNR ON ledtxtp BEGIN
    UPDATE planid SET
        F1 = (SELECT count(*) FROM ledtxtp l WHERE l.planid_id = planid.id AND l.FAKNR = 1),
        F2 = (SELECT count(*) FROM ledtxtp l WHERE l.planid_id = planid.id AND l.FAKNR = 2),
        F3 = (SELECT count(*) FROM ledtxtp l WHERE l.planid_id = planid.id AND l.FAKNR = 3),
        F4 = (SELECT count(*) FROM ledtxtp l WHERE l.planid_id = planid.id AND l.FAKNR = 4)
    WHERE id IN (OLD.planid_id, NEW.planid_id);
END;

-- forsbehp
CREATE TABLE forsbehp_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT, ledtxtp_id INTEGER NOT NULL REFERENCES ledtxtp (id) ON DELETE CASCADE,
    BEH_NR INTEGER NOT NULL, STADIUM1 TEXT, STADIUM2 TEXT, DATO1 TEXT, behtidnr TEXT);
INSERT INTO forsbehp_rebuilt SELECT * FROM forsbehp;
DROP TABLE forsbehp;
ALTER TABLE forsbehp_rebuilt RENAME TO forsbehp;
CREATE INDEX forsbehp_led ON forsbehp (ledtxtp_id, BEH_NR);
CREATE TRIGGER forsbehp_texts AFTER DELETE ON forsbehp BEGIN
    DELETE FROM forsbehp_language WHERE forsbehp_id = OLD.id;
END;
CREATE TRIGGER forsbehp_language_rows AFTER INSERT ON forsbehp BEGIN
    INSERT INTO forsbehp_language (forsbehp_id, languageid, supbeh)
        SELECT NEW.id, l.languageid, NULL FROM languages l;
END;

-- forsbehp_language
CREATE TABLE forsbehp_language_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT, forsbehp_id INTEGER NOT NULL, languageid TEXT NOT NULL,
    supbeh TEXT,
    FOREIGN KEY (forsbehp_id) REFERENCES forsbehp (id) ON DELETE CASCADE);
INSERT INTO forsbehp_language_rebuilt SELECT * FROM forsbehp_language;
DROP TABLE forsbehp_language;
ALTER TABLE forsbehp_language_rebuilt RENAME TO forsbehp_language;
CREATE TRIGGER forsbehp_language_one BEFORE INSERT ON forsbehp_language BEGIN
    DELETE FROM forsbehp_language WHERE forsbehp_id = NEW.forsbehp_id AND languageid = NEW.languageid;
END;

-- forsdosp
CREATE TABLE forsdosp_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT, forsbehp_id INTEGER NOT NULL REFERENCES forsbehp (id) ON DELETE CASCADE,
    LSNNR TEXT, MGD REAL);
INSERT INTO forsdosp_rebuilt SELECT * FROM forsdosp;
DROP TABLE forsdosp;
ALTER TABLE forsdosp_rebuilt RENAME TO forsdosp;
CREATE INDEX forsdosp_beh ON forsdosp (forsbehp_id);

-- sekmidp
CREATE TABLE sekmidp_rebuilt (id INTEGER PRIMARY KEY AUTOINCREMENT, forsdosp_id INTEGER NOT NULL REFERENCES forsdosp (id) ON DELETE CASCADE,
    LSNNR TEXT, MGD REAL, GPROVNR INTEGER);
INSERT INTO sekmidp_rebuilt SELECT * FROM sekmidp;
DROP TABLE sekmidp;
ALTER TABLE sekmidp_rebuilt RENAME TO sekmidp;
CREATE INDEX sekmidp_dos ON sekmidp (forsdosp_id);

-- ledfra_parcmaal
CREATE TABLE ledfra_parcmaal_rebuilt (maalparm_id INTEGER NOT NULL, intnr INTEGER NOT NULL,
    FOREIGN KEY (maalparm_id) REFERENCES maalparm (id) ON DELETE CASCADE);
INSERT INTO ledfra_parcmaal_rebuilt SELECT * FROM ledfra_parcmaal;
DROP TABLE ledfra_parcmaal;
ALTER TABLE ledfra_parcmaal_rebuilt RENAME TO ledfra_parcmaal;

-- ledfra_ledmaal
CREATE TABLE ledfra_ledmaal_rebuilt (maalparm_id INTEGER NOT NULL, lf1 INTEGER, lf2 INTEGER, lf3 INTEGER, lf4 INTEGER,
    FOREIGN KEY (maalparm_id) REFERENCES maalparm (id) ON DELETE CASCADE);
INSERT INTO ledfra_ledmaal_rebuilt SELECT * FROM ledfra_ledmaal;
DROP TABLE ledfra_ledmaal;
ALTER TABLE ledfra_ledmaal_rebuilt RENAME TO ledfra_ledmaal;

-- notaterfoto
CREATE TABLE notaterfoto_rebuilt (id INTEGER PRIMARY KEY, foto BLOB, FileExt TEXT, FileName TEXT,
    FOREIGN KEY (id) REFERENCES notater (id) ON DELETE CASCADE);
INSERT INTO notaterfoto_rebuilt SELECT * FROM notaterfoto;
DROP TABLE notaterfoto;
ALTER TABLE notaterfoto_rebuilt RENAME TO notaterfoto;

-- kardex_forholdstalsled
CREATE TABLE kardex_forholdstalsled_rebuilt (kardex_id INTEGER PRIMARY KEY, ForholdstalsLedNrF1 INTEGER,
    ForholdstalsLedNrF2 INTEGER, ForholdstalsLedNrF3 INTEGER, ForholdstalsLedNrF4 INTEGER,
    FOREIGN KEY (kardex_id) REFERENCES kardex (id) ON DELETE CASCADE);
INSERT INTO kardex_forholdstalsled_rebuilt SELECT * FROM kardex_forholdstalsled;
DROP TABLE kardex_forholdstalsled;
ALTER TABLE kardex_forholdstalsled_rebuilt RENAME TO kardex_forholdstalsled;

-- kardex_dokument
CREATE TABLE kardex_dokument_rebuilt (kardex_id INTEGER NOT NULL, doc_type INTEGER NOT NULL, FileExt TEXT,
    DocumentData BLOB, PRIMARY KEY (kardex_id, doc_type),
    FOREIGN KEY (kardex_id) REFERENCES kardex (id) ON DELETE CASCADE);
INSERT INTO kardex_dokument_rebuilt SELECT * FROM kardex_dokument;
DROP TABLE kardex_dokument;
ALTER TABLE kardex_dokument_rebuilt RENAME TO kardex_dokument;

-- forsoeg_terminal
CREATE TABLE forsoeg_terminal_rebuilt (kardex_id INTEGER NOT NULL, terminal_id INTEGER NOT NULL, present INTEGER DEFAULT 0,
    PRIMARY KEY (kardex_id, terminal_id),
    FOREIGN KEY (kardex_id) REFERENCES kardex (id) ON DELETE CASCADE,
    FOREIGN KEY (terminal_id) REFERENCES terminaler (id) ON DELETE CASCADE);
INSERT INTO forsoeg_terminal_rebuilt SELECT * FROM forsoeg_terminal;
DROP TABLE forsoeg_terminal;
ALTER TABLE forsoeg_terminal_rebuilt RENAME TO forsoeg_terminal;

-- ht_applied
CREATE TABLE ht_applied_rebuilt (
    terminal_id INTEGER NOT NULL,
    maalparm_id INTEGER NOT NULL,
    digest      TEXT NOT NULL,
    applied     TEXT,
    PRIMARY KEY (terminal_id, maalparm_id),
    FOREIGN KEY (terminal_id) REFERENCES terminaler (id) ON DELETE CASCADE,
    FOREIGN KEY (maalparm_id) REFERENCES maalparm (id) ON DELETE CASCADE);
INSERT INTO ht_applied_rebuilt SELECT * FROM ht_applied;
DROP TABLE ht_applied;
ALTER TABLE ht_applied_rebuilt RENAME TO ht_applied;

-- design
CREATE TABLE design_rebuilt (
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
    udenvaernnr INTEGER,
    FOREIGN KEY (kardex_id) REFERENCES kardex (id) ON DELETE CASCADE);
INSERT INTO design_rebuilt SELECT * FROM design;
DROP TABLE design;
ALTER TABLE design_rebuilt RENAME TO design;
CREATE INDEX design_kardex_intnr ON design (kardex_id, intnr);
CREATE TRIGGER ht_design_ins AFTER INSERT ON design BEGIN
    UPDATE kardex SET ht_rettet = strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime') WHERE id = NEW.kardex_id;
END;
CREATE TRIGGER ht_design_upd AFTER UPDATE ON design BEGIN
    UPDATE kardex SET ht_rettet = strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime') WHERE id = NEW.kardex_id;
END;
CREATE TRIGGER ht_design_del AFTER DELETE ON design BEGIN
    UPDATE kardex SET ht_rettet = strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime') WHERE id = OLD.kardex_id;
END;
CREATE INDEX ix_design_trial ON design (kardex_id);

-- A delete finds what hangs on its row by these.
CREATE INDEX IF NOT EXISTS ix_org50notater_kardex_id ON org50notater (kardex_id);
CREATE INDEX IF NOT EXISTS ix_org_stof_kardex_id ON org_stof (kardex_id);
CREATE INDEX IF NOT EXISTS ix_org_st1_org_stof_id ON org_st1 (org_stof_id);
CREATE INDEX IF NOT EXISTS ix_fsdesign_kardex_id ON fsdesign (kardex_id);
CREATE INDEX IF NOT EXISTS ix_designlog_kardex_id ON designlog (kardex_id);
CREATE INDEX IF NOT EXISTS ix_fakbet_kardex_id ON fakbet (kardex_id);
CREATE INDEX IF NOT EXISTS ix_ledfra_parcmaal_maalparm_id ON ledfra_parcmaal (maalparm_id);
CREATE INDEX IF NOT EXISTS ix_ledfra_ledmaal_maalparm_id ON ledfra_ledmaal (maalparm_id);
CREATE INDEX IF NOT EXISTS ix_notater_kardex_id ON notater (kardex_id);
CREATE INDEX IF NOT EXISTS ix_notater_language_notater_id ON notater_language (notater_id);
CREATE INDEX IF NOT EXISTS ix_aktivitet_kardex_id ON aktivitet (kardex_id);
CREATE INDEX IF NOT EXISTS ix_kardex_forholdstalsled_kardex_id ON kardex_forholdstalsled (kardex_id);
CREATE INDEX IF NOT EXISTS ix_forsoeg_terminal_terminal_id ON forsoeg_terminal (terminal_id);
CREATE INDEX IF NOT EXISTS ix_ht_applied_maalparm_id ON ht_applied (maalparm_id);
CREATE INDEX IF NOT EXISTS ix_detaillog_masterlog_id ON detaillog (masterlog_id);
CREATE INDEX IF NOT EXISTS ix_forsbeh_kardex_id ON forsbeh (kardex_id);
CREATE INDEX IF NOT EXISTS ix_forsbeh_language_forsbeh_id ON forsbeh_language (forsbeh_id);
CREATE INDEX IF NOT EXISTS ix_forsdos_kardex_id ON forsdos (kardex_id);
CREATE INDEX IF NOT EXISTS ix_sekmid_kardex_id ON sekmid (kardex_id);
CREATE INDEX IF NOT EXISTS ix_gp_proeve_forsbeh_id ON gp_proeve (forsbeh_id);
CREATE INDEX IF NOT EXISTS ix_gp_proeve_forsdos_id ON gp_proeve (forsdos_id);
CREATE INDEX IF NOT EXISTS ix_gp_proeve_sekmid_id ON gp_proeve (sekmid_id);
CREATE INDEX IF NOT EXISTS ix_forsbehp_language_forsbehp_id ON forsbehp_language (forsbehp_id);
CREATE INDEX IF NOT EXISTS ix_markbeh_kardex_id ON markbeh (kardex_id);
CREATE INDEX IF NOT EXISTS ix_planid_language_planid_id ON planid_language (planid_id);
CREATE INDEX IF NOT EXISTS ix_planid_tilskudstekstp_language_planid_id ON planid_tilskudstekstp_language (planid_id);
CREATE INDEX IF NOT EXISTS ix_planid_forholdstalsled_planid_id ON planid_forholdstalsled (planid_id);
CREATE INDEX IF NOT EXISTS ix_fakbetp_language_planid_id ON fakbetp_language (planid_id);
CREATE INDEX IF NOT EXISTS ix_grundbehp_planid_id ON grundbehp (planid_id);
CREATE INDEX IF NOT EXISTS ix_gproverp_planid_id ON gproverp (planid_id);
CREATE INDEX IF NOT EXISTS ix_gproverap_gproverp_id ON gproverap (gproverp_id);
CREATE INDEX IF NOT EXISTS ix_maaltidp_planid_id ON maaltidp (planid_id);
CREATE INDEX IF NOT EXISTS ix_maaltidp_language_maaltidp_id ON maaltidp_language (maaltidp_id);
CREATE INDEX IF NOT EXISTS ix_maalparmp_maaltidp_id ON maalparmp (maaltidp_id);
CREATE INDEX IF NOT EXISTS ix_maalparmp_language_maalparmp_id ON maalparmp_language (maalparmp_id);
CREATE INDEX IF NOT EXISTS ix_analyserp_maalparmp_id ON analyserp (maalparmp_id);
CREATE INDEX IF NOT EXISTS ix_ledfrap_maalparmp_id ON ledfrap (maalparmp_id);
CREATE INDEX IF NOT EXISTS ix_gentagelsefrap_maalparmp_id ON gentagelsefrap (maalparmp_id);
CREATE INDEX IF NOT EXISTS ix_valgtxt_language_valgtxt_id ON valgtxt_language (valgtxt_id);
CREATE INDEX IF NOT EXISTS ix_skitse_planid_id ON skitse (planid_id);
CREATE INDEX IF NOT EXISTS ix_planret_planid_id ON planret (planid_id);
CREATE INDEX IF NOT EXISTS ix_planret_language_planret_id ON planret_language (planret_id);
CREATE INDEX IF NOT EXISTS ix_tp_afvigerrapport_planid_id ON tp_afvigerrapport (planid_id);

-- No id is handed out again that something still names.
INSERT INTO sqlite_sequence (name, seq) SELECT 'kardex', coalesce((SELECT max(id) FROM kardex), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'kardex');
INSERT INTO sqlite_sequence (name, seq) SELECT 'forsvrt', coalesce((SELECT max(id) FROM forsvrt), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'forsvrt');
INSERT INTO sqlite_sequence (name, seq) SELECT 'forsoegsgrupper', coalesce((SELECT max(id) FROM forsoegsgrupper), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'forsoegsgrupper');
INSERT INTO sqlite_sequence (name, seq) SELECT 'markbeh', coalesce((SELECT max(id) FROM markbeh), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'markbeh');
INSERT INTO sqlite_sequence (name, seq) SELECT 'org50notater', coalesce((SELECT max(id) FROM org50notater), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'org50notater');
INSERT INTO sqlite_sequence (name, seq) SELECT 'org_stof', coalesce((SELECT max(id) FROM org_stof), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'org_stof');
INSERT INTO sqlite_sequence (name, seq) SELECT 'org_st1', coalesce((SELECT max(id) FROM org_st1), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'org_st1');
INSERT INTO sqlite_sequence (name, seq) SELECT 'fsdesign', coalesce((SELECT max(id) FROM fsdesign), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'fsdesign');
INSERT INTO sqlite_sequence (name, seq) SELECT 'designlog', coalesce((SELECT max(id) FROM designlog), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'designlog');
INSERT INTO sqlite_sequence (name, seq) SELECT 'fakbet', coalesce((SELECT max(id) FROM fakbet), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'fakbet');
INSERT INTO sqlite_sequence (name, seq) SELECT 'forsbeh_language', coalesce((SELECT max(id) FROM forsbeh_language), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'forsbeh_language');
INSERT INTO sqlite_sequence (name, seq) SELECT 'maaltid', coalesce((SELECT max(id) FROM maaltid), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'maaltid');
INSERT INTO sqlite_sequence (name, seq) SELECT 'maalparm', coalesce((SELECT max(id) FROM maalparm), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'maalparm');
INSERT INTO sqlite_sequence (name, seq) SELECT 'parcmaal', coalesce((SELECT max(id) FROM parcmaal), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'parcmaal');
INSERT INTO sqlite_sequence (name, seq) SELECT 'ledmaal', coalesce((SELECT max(id) FROM ledmaal), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'ledmaal');
INSERT INTO sqlite_sequence (name, seq) SELECT 'forsmaal', coalesce((SELECT max(id) FROM forsmaal), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'forsmaal');
INSERT INTO sqlite_sequence (name, seq) SELECT 'notater', coalesce((SELECT max(id) FROM notater), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'notater');
INSERT INTO sqlite_sequence (name, seq) SELECT 'notater_language', coalesce((SELECT max(id) FROM notater_language), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'notater_language');
INSERT INTO sqlite_sequence (name, seq) SELECT 'aktivitet', coalesce((SELECT max(id) FROM aktivitet), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'aktivitet');
INSERT INTO sqlite_sequence (name, seq) SELECT 'terminaler', coalesce((SELECT max(id) FROM terminaler), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'terminaler');
INSERT INTO sqlite_sequence (name, seq) SELECT 'masterlog', coalesce((SELECT max(id) FROM masterlog), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'masterlog');
INSERT INTO sqlite_sequence (name, seq) SELECT 'detaillog', coalesce((SELECT max(id) FROM detaillog), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'detaillog');
INSERT INTO sqlite_sequence (name, seq) SELECT 'kardex_delklas', coalesce((SELECT max(id) FROM kardex_delklas), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'kardex_delklas');
INSERT INTO sqlite_sequence (name, seq) SELECT 'ledtxt', coalesce((SELECT max(id) FROM ledtxt), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'ledtxt');
INSERT INTO sqlite_sequence (name, seq) SELECT 'forsbeh', coalesce((SELECT max(id) FROM forsbeh), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'forsbeh');
INSERT INTO sqlite_sequence (name, seq) SELECT 'forsdos', coalesce((SELECT max(id) FROM forsdos), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'forsdos');
INSERT INTO sqlite_sequence (name, seq) SELECT 'sekmid', coalesce((SELECT max(id) FROM sekmid), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'sekmid');
INSERT INTO sqlite_sequence (name, seq) SELECT 'gp_proeve', coalesce((SELECT max(id) FROM gp_proeve), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'gp_proeve');
INSERT INTO sqlite_sequence (name, seq) SELECT 'planid', coalesce((SELECT max(id) FROM planid), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'planid');
INSERT INTO sqlite_sequence (name, seq) SELECT 'planid_language', coalesce((SELECT max(id) FROM planid_language), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'planid_language');
INSERT INTO sqlite_sequence (name, seq) SELECT 'planid_tilskudstekstp_language', coalesce((SELECT max(id) FROM planid_tilskudstekstp_language), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'planid_tilskudstekstp_language');
INSERT INTO sqlite_sequence (name, seq) SELECT 'fakbetp_language', coalesce((SELECT max(id) FROM fakbetp_language), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'fakbetp_language');
INSERT INTO sqlite_sequence (name, seq) SELECT 'grundbehp', coalesce((SELECT max(id) FROM grundbehp), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'grundbehp');
INSERT INTO sqlite_sequence (name, seq) SELECT 'gproverp', coalesce((SELECT max(id) FROM gproverp), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'gproverp');
INSERT INTO sqlite_sequence (name, seq) SELECT 'gproverap', coalesce((SELECT max(id) FROM gproverap), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'gproverap');
INSERT INTO sqlite_sequence (name, seq) SELECT 'maaltidp', coalesce((SELECT max(id) FROM maaltidp), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'maaltidp');
INSERT INTO sqlite_sequence (name, seq) SELECT 'maaltidp_language', coalesce((SELECT max(id) FROM maaltidp_language), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'maaltidp_language');
INSERT INTO sqlite_sequence (name, seq) SELECT 'maalparmp', coalesce((SELECT max(id) FROM maalparmp), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'maalparmp');
INSERT INTO sqlite_sequence (name, seq) SELECT 'maalparmp_language', coalesce((SELECT max(id) FROM maalparmp_language), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'maalparmp_language');
INSERT INTO sqlite_sequence (name, seq) SELECT 'analyserp', coalesce((SELECT max(id) FROM analyserp), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'analyserp');
INSERT INTO sqlite_sequence (name, seq) SELECT 'ledfrap', coalesce((SELECT max(id) FROM ledfrap), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'ledfrap');
INSERT INTO sqlite_sequence (name, seq) SELECT 'gentagelsefrap', coalesce((SELECT max(id) FROM gentagelsefrap), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'gentagelsefrap');
INSERT INTO sqlite_sequence (name, seq) SELECT 'valgtxt', coalesce((SELECT max(id) FROM valgtxt), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'valgtxt');
INSERT INTO sqlite_sequence (name, seq) SELECT 'valgtxt_language', coalesce((SELECT max(id) FROM valgtxt_language), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'valgtxt_language');
INSERT INTO sqlite_sequence (name, seq) SELECT 'skitse', coalesce((SELECT max(id) FROM skitse), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'skitse');
INSERT INTO sqlite_sequence (name, seq) SELECT 'planret', coalesce((SELECT max(id) FROM planret), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'planret');
INSERT INTO sqlite_sequence (name, seq) SELECT 'planret_language', coalesce((SELECT max(id) FROM planret_language), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'planret_language');
INSERT INTO sqlite_sequence (name, seq) SELECT 'tp_afvigerrapport', coalesce((SELECT max(id) FROM tp_afvigerrapport), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'tp_afvigerrapport');
INSERT INTO sqlite_sequence (name, seq) SELECT 'ledtxtp', coalesce((SELECT max(id) FROM ledtxtp), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'ledtxtp');
INSERT INTO sqlite_sequence (name, seq) SELECT 'forsbehp', coalesce((SELECT max(id) FROM forsbehp), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'forsbehp');
INSERT INTO sqlite_sequence (name, seq) SELECT 'forsbehp_language', coalesce((SELECT max(id) FROM forsbehp_language), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'forsbehp_language');
INSERT INTO sqlite_sequence (name, seq) SELECT 'forsdosp', coalesce((SELECT max(id) FROM forsdosp), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'forsdosp');
INSERT INTO sqlite_sequence (name, seq) SELECT 'sekmidp', coalesce((SELECT max(id) FROM sekmidp), 0) WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'sekmidp');
UPDATE sqlite_sequence SET seq = max(seq, coalesce((SELECT max(kardex_id) FROM org50notater), 0)) WHERE name = 'kardex';
UPDATE sqlite_sequence SET seq = max(seq, coalesce((SELECT max(kardex_id) FROM org_stof), 0)) WHERE name = 'kardex';
UPDATE sqlite_sequence SET seq = max(seq, coalesce((SELECT max(org_stof_id) FROM org_st1), 0)) WHERE name = 'org_stof';
UPDATE sqlite_sequence SET seq = max(seq, coalesce((SELECT max(kardex_id) FROM fsdesign), 0)) WHERE name = 'kardex';
UPDATE sqlite_sequence SET seq = max(seq, coalesce((SELECT max(kardex_id) FROM designlog), 0)) WHERE name = 'kardex';
UPDATE sqlite_sequence SET seq = max(seq, coalesce((SELECT max(kardex_id) FROM fakbet), 0)) WHERE name = 'kardex';
UPDATE sqlite_sequence SET seq = max(seq, coalesce((SELECT max(kardex_id) FROM maaltid), 0)) WHERE name = 'kardex';
UPDATE sqlite_sequence SET seq = max(seq, coalesce((SELECT max(kardex_id) FROM maalparm), 0)) WHERE name = 'kardex';
UPDATE sqlite_sequence SET seq = max(seq, coalesce((SELECT max(maaltid_id) FROM maalparm), 0)) WHERE name = 'maaltid';
UPDATE sqlite_sequence SET seq = max(seq, coalesce((SELECT max(maalparm_id) FROM parcmaal), 0)) WHERE name = 'maalparm';
UPDATE sqlite_sequence SET seq = max(seq, coalesce((SELECT max(maalparm_id) FROM ledmaal), 0)) WHERE name = 'maalparm';
UPDATE sqlite_sequence SET seq = max(seq, coalesce((SELECT max(maalparm_id) FROM forsmaal), 0)) WHERE name = 'maalparm';
UPDATE sqlite_sequence SET seq = max(seq, coalesce((SELECT max(maalparm_id) FROM ledfra_parcmaal), 0)) WHERE name = 'maalparm';
UPDATE sqlite_sequence SET seq = max(seq, coalesce((SELECT max(maalparm_id) FROM ledfra_ledmaal), 0)) WHERE name = 'maalparm';
UPDATE sqlite_sequence SET seq = max(seq, coalesce((SELECT max(kardex_id) FROM notater), 0)) WHERE name = 'kardex';
UPDATE sqlite_sequence SET seq = max(seq, coalesce((SELECT max(notater_id) FROM notater_language), 0)) WHERE name = 'notater';
UPDATE sqlite_sequence SET seq = max(seq, coalesce((SELECT max(id) FROM notaterfoto), 0)) WHERE name = 'notater';
UPDATE sqlite_sequence SET seq = max(seq, coalesce((SELECT max(kardex_id) FROM aktivitet), 0)) WHERE name = 'kardex';
UPDATE sqlite_sequence SET seq = max(seq, coalesce((SELECT max(kardex_id) FROM kardex_forholdstalsled), 0)) WHERE name = 'kardex';
UPDATE sqlite_sequence SET seq = max(seq, coalesce((SELECT max(kardex_id) FROM kardex_delklas), 0)) WHERE name = 'kardex';
UPDATE sqlite_sequence SET seq = max(seq, coalesce((SELECT max(kardex_id) FROM kardex_dokument), 0)) WHERE name = 'kardex';
UPDATE sqlite_sequence SET seq = max(seq, coalesce((SELECT max(kardex_id) FROM forsoeg_terminal), 0)) WHERE name = 'kardex';
UPDATE sqlite_sequence SET seq = max(seq, coalesce((SELECT max(terminal_id) FROM forsoeg_terminal), 0)) WHERE name = 'terminaler';
UPDATE sqlite_sequence SET seq = max(seq, coalesce((SELECT max(terminal_id) FROM ht_applied), 0)) WHERE name = 'terminaler';
UPDATE sqlite_sequence SET seq = max(seq, coalesce((SELECT max(maalparm_id) FROM ht_applied), 0)) WHERE name = 'maalparm';
UPDATE sqlite_sequence SET seq = max(seq, coalesce((SELECT max(masterlog_id) FROM detaillog), 0)) WHERE name = 'masterlog';
UPDATE sqlite_sequence SET seq = max(seq, coalesce((SELECT max(kardex_id) FROM ledtxt), 0)) WHERE name = 'kardex';
UPDATE sqlite_sequence SET seq = max(seq, coalesce((SELECT max(kardex_id) FROM forsbeh), 0)) WHERE name = 'kardex';
UPDATE sqlite_sequence SET seq = max(seq, coalesce((SELECT max(ledtxt_id) FROM forsbeh), 0)) WHERE name = 'ledtxt';
UPDATE sqlite_sequence SET seq = max(seq, coalesce((SELECT max(forsbeh_id) FROM forsbeh_language), 0)) WHERE name = 'forsbeh';
UPDATE sqlite_sequence SET seq = max(seq, coalesce((SELECT max(kardex_id) FROM forsdos), 0)) WHERE name = 'kardex';
UPDATE sqlite_sequence SET seq = max(seq, coalesce((SELECT max(forsbeh_id) FROM forsdos), 0)) WHERE name = 'forsbeh';
UPDATE sqlite_sequence SET seq = max(seq, coalesce((SELECT max(kardex_id) FROM sekmid), 0)) WHERE name = 'kardex';
UPDATE sqlite_sequence SET seq = max(seq, coalesce((SELECT max(forsdos_id) FROM sekmid), 0)) WHERE name = 'forsdos';
UPDATE sqlite_sequence SET seq = max(seq, coalesce((SELECT max(forsbeh_id) FROM gp_proeve), 0)) WHERE name = 'forsbeh';
UPDATE sqlite_sequence SET seq = max(seq, coalesce((SELECT max(forsdos_id) FROM gp_proeve), 0)) WHERE name = 'forsdos';
UPDATE sqlite_sequence SET seq = max(seq, coalesce((SELECT max(sekmid_id) FROM gp_proeve), 0)) WHERE name = 'sekmid';
UPDATE sqlite_sequence SET seq = max(seq, coalesce((SELECT max(kardex_id) FROM design), 0)) WHERE name = 'kardex';
UPDATE sqlite_sequence SET seq = max(seq, coalesce((SELECT max(forsbehp_id) FROM forsbehp_language), 0)) WHERE name = 'forsbehp';
UPDATE sqlite_sequence SET seq = max(seq, coalesce((SELECT max(PlanID) FROM kardex), 0)) WHERE name = 'planid';
UPDATE sqlite_sequence SET seq = max(seq, coalesce((SELECT max(kardex_id) FROM detaillog), 0)) WHERE name = 'kardex';
UPDATE sqlite_sequence SET seq = max(seq, coalesce((SELECT max(forsvrt_id) FROM kardex), 0)) WHERE name = 'forsvrt';
UPDATE sqlite_sequence SET seq = max(seq, coalesce((SELECT max(forsoegsgruppe_id) FROM kardex), 0)) WHERE name = 'forsoegsgrupper';
