-- Demo data of the trial register: two Danish trial units, host years 2024
-- (before the first editable year), 2025 and 2026, a dozen trials.

-- The norm tables 01 to 13 are the norm editor's (301_normeditor_demo.sql); here the
-- register's own lists.
INSERT INTO reg_norm (norm, lsnnr, lsnbet, progrbet) VALUES
    ('SG', 'SG0001', 'Vinterhvede', 'Vinterhvede'), ('SG', 'SG0002', 'Vårbyg', 'Vårbyg');
INSERT INTO reg_norm12re (fralsnnr, tilLsnnr, tilLsnbet) VALUES ('BLOK', 'ALPHA', 'Alpha-design');
INSERT INTO reg_norm (norm, lsnnr, lsnbet) VALUES
    ('14', '140001', 'Let jord'), ('14', '140002', 'Sværere jord'),
    ('16', '160001', 'Landsforsøg'), ('16', '160002', 'Lokalforsøg'),
    ('32', '320015', 'Forsøgsliste'), ('32', '320008', 'Grundoplysninger'), ('32', '320007', 'Grundbehandlinger'),
    ('32', '320004', 'Forsøgsdesign'), ('32', '320003', 'Forsøgsbehandlinger'), ('32', '320011', 'Målinger'),
    ('32', '320006', 'Notater'), ('32', '320012', 'Statistik'),
    ('35', '350001', 'Hele forsøget'), ('35', '350003', 'Hele marken'), ('35', '350005', 'Dele af forsøget');
INSERT INTO reg_norm (norm, lsnnr, lsnbet, grp) VALUES
    ('27', '270001', 'Under 5 år', 1), ('27', '270002', 'Over 5 år', 1), ('27', '270011', 'Sædskifte med kvæg', 2),
    ('27', '270012', 'Sædskifte uden husdyr', 2), ('27', '270021', 'Sikker', 3), ('27', '270022', 'Usikker', 3);
INSERT INTO reg_norm (norm, lsnnr, lsnbet, vaernnr) VALUES
    ('34', '340000', 'Intet værn', 0), ('34', '340001', 'Værn i ender', 1), ('34', '340002', 'Værn hele vejen', 2);
INSERT INTO reg_postnr (postnr, postby) VALUES ('4000', 'Roskilde'), ('4100', 'Ringsted'), ('5000', 'Odense C'),
    ('8000', 'Aarhus C'), ('8830', 'Tjele');

INSERT INTO forsvrt (id, tvk_nr, NAVN, ADR1, POSTNR, TLFNR, aktiv) VALUES
    (1, 11, 'Hans Jensen', 'Bakkegården 4', '4000', '46351122', 'Ja'),
    (2, 11, 'Lis Olsen', 'Engvej 12', '4100', '57671234', 'Ja'),
    (3, 12, 'Per Madsen', 'Skovly 1', '5000', '66121314', 'Ja'),
    (4, 12, 'Birte Holm', 'Åvej 7', '8830', '86651010', 'Nej');
INSERT INTO forsoegsgrupper (id, Tvk_nr, NAVN) VALUES (1, 11, 'Korn Øst'), (2, 11, 'Roer'), (3, 12, 'Korn Fyn');
INSERT INTO adrnumre (tvk_nr, KONSNR, KONSNAVN) VALUES (11, '0101', 'Anna Lind'), (11, '0102', 'Bent Holm'),
    (12, '0201', 'Carla Friis'), (12, '0203', 'Gitte Mose');

INSERT INTO kardex (id, Tvk_Nr, HOSTAAR, egetnr, PLANNR, LBNR, TITEL, forsvrt_id, forsoegsgruppe_id, ADRSNR, AFGRNR,
                    DESIGNOP, DES_GODK, FAKTOR1, FAKTOR2, grundoplOK, markbehOK, forsbehOK, klasnr, PlanID, FORSNR,
                    RAEKKER, ANTGENT, parclgd, parcbrd, SORTNR, UTMZONE, EASTING, NORTHING, AndenNoegle,
                    plan_owner_tvk, design_owner) VALUES
    (1, 11, '2024', 1, '010012401', '001', 'Sorter af vinterhvede', 1, 1, '0101', '1', 'Ja', 'Ja', 8, 1, 'Ja', 'Ja', 'Ja', '160001', 1001, 'BLOK', 4, 8, 12, 1.5, '020001', '32', 690000, 6170000, 'DK-2024-1', 11, '11'),
    (2, 11, '2025', 1, '010012501', '001', 'Sorter af vinterhvede', 1, 1, '0101', '1', 'Ja', 'Ja', 8, 1, 'Ja', 'Nej', 'Nej', '160001', 1001, 'BLOK', 4, 8, 12, 1.5, '020002', '32', 690100, 6170100, 'DK-2025-1', 11, '11'),
    (3, 11, '2025', 2, '010022501', '002', 'Kvælstof til vårbyg', 2, 1, '0102', '2', 'Ja', 'Nej', 5, 2, 'Ja', 'Nej', 'Nej', '160001', 1002, 'SPLIT', 4, 10, 10, 1.5, '020003', '32', 691000, 6171000, NULL, 11, '11'),
    (4, 11, '2025', 3, '010032501', '001', 'Ukrudt i roer', 2, 2, '0102', '3', 'Nej', 'Nej', 4, 1, 'Nej', 'Nej', 'Nej', '160002', NULL, 'KVAD', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 11, NULL),
    (5, 11, '2026', 1, '010012601', '001', 'Sorter af vinterhvede', 1, 1, '0101', '1', 'Ja', 'Nej', 8, 1, 'Ja', 'Nej', 'Nej', '160001', 1001, 'BLOK', 4, 8, 12, 1.5, '020001', '32', 690200, 6170200, NULL, 11, '11'),
    (6, 11, '2026', 2, '010042601', '001', 'Svampebekæmpelse i hvede', 2, 1, '0101', '1', 'Nej', 'Nej', 6, 1, 'Nej', 'Nej', 'Nej', '160001', NULL, 'BLOK', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 12, NULL),
    (7, 12, '2024', 1, '020012401', '001', 'Sorter af vårbyg', 3, 3, '0201', '2', 'Ja', 'Ja', 6, 1, 'Ja', 'Ja', 'Ja', '160001', 1003, 'ALPHA', 3, 6, 10, 1.5, '020004', '32', 590000, 6130000, NULL, 12, '12'),
    (8, 12, '2025', 1, '020012501', '001', 'Sorter af vårbyg', 3, 3, '0201', '2', 'Ja', 'Nej', 6, 1, 'Ja', 'Nej', 'Nej', '160001', 1003, 'BLOK', 3, 6, 10, 1.5, '020004', '32', 590100, 6130100, NULL, 12, '12'),
    (9, 12, '2026', 1, '020012601', '001', 'Sorter af vårbyg', 4, 3, '0203', '2', 'Nej', 'Nej', 6, 1, 'Nej', 'Nej', 'Nej', '160001', NULL, 'BLOK', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 12, NULL),
    (10, 12, '2026', 2, '020022601', '001', 'Kalium til vinterhvede', 3, 3, '0201', '1', 'Nej', 'Nej', 4, 1, 'Ja', 'Nej', 'Nej', '160002', NULL, 'BLOK', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 12, NULL);

INSERT INTO fsdesign (kardex_id, raekker, antgent, forsnr, faktor1, faktor2, faktor3, faktor4, randomno, parclgd, parcbrd, ledprdelblok, tommealphaled, vaern)
    SELECT id, RAEKKER, ANTGENT, FORSNR, FAKTOR1, FAKTOR2, 0, 0, 17, parclgd, parcbrd, 0, 0, '340001' FROM kardex WHERE DESIGNOP = 'Ja';

INSERT INTO designlog (kardex_id, designLog) SELECT id, 'Design lavet ' || HOSTAAR || ': ' || FORSNR FROM kardex WHERE DESIGNOP = 'Ja';

INSERT INTO fakbet (kardex_id, FAKNR, FAKBET, STATUS) SELECT id, 1, 'Sort', 'A' FROM kardex;
INSERT INTO fakbet (kardex_id, FAKNR, FAKBET, STATUS) VALUES (3, 2, 'Kvælstofmængde', 'A');

INSERT INTO fb (kardex_id, ledtxt_id, LEDNR, FAKNR, ledtxt_status, forsbeh_id, BEH_NR, forsbeh_status, UDFOERT, DATO,
                STADIUM, fb_ok, forsdos_id, forsdos_lsnnr, forsdos_status, forsdos_mgd, sekmid_lsnnr, sekmid_status,
                sekmid_mgd, isFirstforsbeh_id, isFirstforsdos_id, isFirstsekmid_id, behtidnr, AfgrNr)
    VALUES (3, 1, 1, 2, 'A', 1, 1, 'A', 'Ja', '2025-04-10T00:00:00.000', '30', 'Ja', 1, '030002', 'A', 0, NULL, NULL, NULL, 1, 1, 1, '130001', '2'),
           (3, 2, 2, 2, 'A', 2, 1, 'A', 'Ja', '2025-04-10T00:00:00.000', '30', 'Ja', 2, '030002', 'A', 60, NULL, NULL, NULL, 1, 1, 1, '130001', '2'),
           (3, 2, 2, 2, 'A', 3, 2, 'A', 'Nej', NULL, '59', 'Nej', 3, '030002', 'A', 40, '050002', 'A', 0.5, 1, 1, 1, '130002', '2'),
           (6, 4, 2, 1, 'A', 4, 1, 'A', 'Nej', NULL, '59', 'Nej', 4, '050002', 'A', 1, NULL, NULL, NULL, 1, 1, 1, NULL, '1');

INSERT INTO markbeh (kardex_id, DATO, STADIUM, LSNNR, MGD, OMFANG) VALUES
    (2, '2024-10-01T00:00:00.000', '', '060001', 1, '350003'),
    (2, '2025-03-20T00:00:00.000', '21', '030001', 300, '350003'),
    (3, '2025-04-02T00:00:00.000', '', '040001', 25, '350001'),
    (5, '2025-09-25T00:00:00.000', '', '060001', 1, '350003');
INSERT INTO org50notater (kardex_id, Aar_lsnnr, Saedskifte_lsnnr, Halm, OrgTilf_lsnnr, Sikkerhed_lsnnr) VALUES
    (3, '270002', '270011', 'Ja', NULL, '270021');
INSERT INTO org_stof (id, kardex_id, AAR, AFGRNR, E_AFGR, PLOVTID, PLOVAAR, H_NEDM) VALUES
    (1, 3, '2024', '1', '2', '10', '2023', 'Ja'), (2, 3, '2023', '2', NULL, '3', '2023', 'Nej');
INSERT INTO org_st1 (org_stof_id, UDB_AAR, LSNNR, MGD, UDB_TID) VALUES (1, '2024', '040001', 30, '4');

INSERT INTO maaltid (id, kardex_id, MAALTID, stadium1, stadium2, dato1, mtbetnr, MAAL_OPR) VALUES
    (1, 2, '1', '30', '', NULL, NULL, 'P'), (2, 2, '2', '89', '', '2025-08-05T00:00:00.000', '130002', 'C'),
    (3, 3, '1', '', '', NULL, '130002', 'C'), (4, 8, '1', '89', '', NULL, NULL, 'P');
INSERT INTO maalparm (id, kardex_id, maaltid_id, NIVEAU, LSNNR, DATO, UDFOERT, STADIUM, MAALFLAD, MP_OK, MP_STATUS, MAAL_OPR, HT_STATUS) VALUES
    (1, 2, 2, 'P', '075001', '2025-08-05T00:00:00.000', 'Ja', '89', 15, 'Ja', 1, 'P', 0),
    (2, 2, 2, 'L', '076004', NULL, 'Ja', '', NULL, 'Nej', 0, 'C', 0),
    (3, 2, 1, 'F', '071002', NULL, 'Ja', '', NULL, 'Nej', 0, 'C', 0),
    (4, 3, 3, 'P', '075001', NULL, 'Ja', '', 15, 'Nej', 0, 'C', 0),
    (5, 8, 4, 'P', '071001', NULL, 'Ja', '', NULL, 'Nej', 0, 'P', 0);
INSERT INTO ledmaal (maalparm_id, VAERDI, LF1, LF2, LF3, LF4) VALUES (2, 11.2, 1, 0, 0, 0), (2, -0.5, 2, 0, 0, 0);
INSERT INTO forsmaal (maalparm_id, VAERDI) VALUES (3, 23496);
INSERT INTO ledfra_parcmaal (maalparm_id, intnr) VALUES (1, 3);
INSERT INTO ledfra_ledmaal (maalparm_id, lf1, lf2, lf3, lf4) VALUES (2, 8, 0, 0, 0);

INSERT INTO notater (id, kardex_id, DATO, lsnnr, konsnr, FileExt) VALUES
    (1, 2, '2025-05-02T00:00:00.000', '320006', '0101', NULL),
    (2, 2, '2025-06-15T00:00:00.000', '320011', '0102', 'jpg'),
    (3, 3, '2025-04-03T00:00:00.000', '320007', '0102', NULL),
    (4, 8, '2025-07-01T00:00:00.000', '320006', '0201', NULL);
INSERT INTO notater_language (notater_id, languageid, tid, notat) VALUES
    (1, 'da', 'Morgen', 'Pæn fremspiring i hele forsøget.'), (1, 'en', 'Morning', 'Even emergence across the trial.'),
    (2, 'da', '', 'Lejesæd i blok 2.'), (2, 'en', '', 'Lodging in block 2.'),
    (3, 'da', '', 'Gylle udbragt med slæbeslanger.'), (3, 'en', '', ''),
    (4, 'da', '', 'Hagl i juni.'), (4, 'en', '', 'Hail in June.');
INSERT INTO notaterfoto (id, foto, FileExt) VALUES (2, X'FFD8FFE000104A464946', 'jpg');

INSERT INTO aktivitet (kardex_id, Maaltid, MtBet, Status, Stadium1, Dato1, PlanStadium, PlanDato, Type, Tekst, UgeFlyt) VALUES
    (2, '2', 'Høst', 'Udført', '89', '2025-08-05T00:00:00.000', '89', '2025-08-01T00:00:00.000', 'M', '', 0),
    (5, NULL, 'Såning', 'Planlagt', NULL, NULL, NULL, '2025-09-20T00:00:00.000', 'E', 'Så forsøget', 1),
    (5, NULL, 'Sprøjtning', 'Planlagt', NULL, NULL, '30', NULL, 'E', 'Svampesprøjtning', 0);
INSERT INTO aktivitet_tekster (languageid, Tekst) VALUES ('da', 'Så forsøget'), ('da', 'Høst forsøget'),
    ('da', 'Svampesprøjtning'), ('en', 'Sow the trial'), ('en', 'Harvest the trial');
INSERT INTO basetidlighed (tvk_nr, hostaar, afgrnr, tidlighed) VALUES (11, '2025', '1', 0), (11, '2025', '2', 7),
    (12, '2025', '2', 5);

INSERT INTO kardex_forholdstalsled (kardex_id, ForholdstalsLedNrF1, ForholdstalsLedNrF2, ForholdstalsLedNrF3, ForholdstalsLedNrF4)
    VALUES (2, 1, 0, 0, 0);

INSERT INTO terminaler (id, tvk_nr, nr, navn, lastupdatepc) VALUES (1, 11, 1, 'Håndterminal Øst', '2025-08-06T10:00:00.000'),
    (2, 12, 1, 'Håndterminal Fyn', NULL);
INSERT INTO forsoeg_terminal (kardex_id, terminal_id, present) VALUES (2, 1, 1), (8, 2, 0);
INSERT INTO masterlog (id, tvk_nr, type, dato, terminalNr, logtxt) VALUES (1, 11, 'UD', '2025-08-06T10:00:00.000', 1, 'Udlæst 1 forsøg');
INSERT INTO detaillog (masterlog_id, kardex_id, logtxt) VALUES (1, 2, 'OK');
INSERT INTO hlpurls (hlpItem, hlpUrl) VALUES ('handterm', 'https://fennaro.example/help/handterm.html'),
    ('indstil', 'https://fennaro.example/help/indstil.html');
