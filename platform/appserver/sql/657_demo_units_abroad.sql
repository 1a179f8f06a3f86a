-- Work for every country's demo unit: the Norwegian unit 21 (ola, kari) and the Swedish
-- unit 31 (sven) each get a variety trial of 2026 from their unit's plan, with an approved
-- design, measurements and a handheld terminal; and trial 010012601-001 names its plan.

-- The plan trial 010012601-001 (2026, varieties of winter wheat) names: eight varieties in four
-- replicates, laid out in two rows as the trial is.
INSERT INTO planid (id, tvk_nr, fagomr, PLANNR, HOSTAAR, AFGRNR, FORSNR, ANTGENT, RAEKKER, F1, F2, F3, F4, UDFAAR,
                    DATO_OPR, FORDDATO, PARCMIN, HPARCEL, countryid, offentlig, SORTINFO, INETBEST, NETTOMU, INETKEMI,
                    INETGDN, BeregningsModelId)
    SELECT 1001, tvk_nr, fagomr, '010012601', HOSTAAR, AFGRNR, FORSNR, 4, 2, 0, 0, 0, 0, 1, DATO_OPR, FORDDATO,
           PARCMIN, HPARCEL, countryid, offentlig, SORTINFO, INETBEST, NETTOMU, INETKEMI, INETGDN, 1
      FROM planid WHERE id = 1;
INSERT INTO planid_language (planid_id, languageid, TITEL, BESTTXT)
    SELECT 1001, languageid, TITEL, '' FROM planid_language WHERE planid_id = 1;
WITH RECURSIVE l(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM l WHERE i < 8)
INSERT INTO ledtxtp (planid_id, FAKNR, LEDNR) SELECT 1001, 1, i FROM l;

-- The parameters measured abroad are active in both countries.
INSERT OR IGNORE INTO norm07_country (countryid, lsnnr) VALUES
    ('NO', '071001'), ('SE', '075001'), ('SE', '071001'), ('SE', '071002');

INSERT INTO forsvrt (id, tvk_nr, NAVN, ADR1, POSTNR, TLFNR, aktiv) VALUES
    (21, 21, 'Lars Bakken', 'Bakkegården 2, Stange', NULL, '62570011', 'Ja'),
    (31, 31, 'Karin Lund', 'Lundby gård, Skara', NULL, '0511123456', 'Ja');
INSERT INTO forsoegsgrupper (id, Tvk_nr, NAVN) VALUES (21, 21, 'Korn Hedmark'), (31, 31, 'Spannmål Skaraborg');

INSERT INTO kardex (id, Tvk_Nr, HOSTAAR, egetnr, PLANNR, LBNR, TITEL, forsvrt_id, forsoegsgruppe_id, AFGRNR,
                    DESIGNOP, DES_GODK, FAKTOR1, FAKTOR2, grundoplOK, markbehOK, forsbehOK, klasnr, PlanID, FORSNR,
                    RAEKKER, ANTGENT, parclgd, parcbrd, VAERN, UTMZONE, EASTING, NORTHING, AndenNoegle,
                    ForsoegspladsKode, plan_owner_tvk, design_owner) VALUES
    (2101, 21, '2026', 1, '010212601', '001', 'Sorter av vårbygg', 21, 21, '2', 'Ja', 'Ja', 6, 1, 'Ja', 'Nej',
     'Nej', '160001', 14, 'BLOK', 4, 4, 8, 1.5, '340000', '32', 620000, 6740000, NULL, NULL, 21, '21'),
    (3101, 31, '2026', 1, '010312601', '001', 'Sorter av höstvete', 31, 31, '1', 'Ja', 'Ja', 8, 1, 'Ja', 'Nej',
     'Nej', '160001', 16, 'BLOK', 4, 4, 10, 1.5, '340000', '33', 420000, 6480000, 'SE-2026-0001', 'SKA-07', 31,
     '31');

-- Approved designs: one replicate per row, every level once in each, no guards.
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 8)
INSERT INTO design (kardex_id, RK, PARCNR, GENT, INTNR, RUTENR, LF1, LF2, LF3, LF4, PARCTYPE, DELBLOK, UdenVaernNr)
    SELECT k.id, r.i, p.i, r.i, (r.i - 1) * k.FAKTOR1 + p.i, r.i * 100 + p.i, (p.i * 5 + r.i * 3) % k.FAKTOR1 + 1,
           0, 0, 0, 'ALM', 1, (r.i - 1) * k.FAKTOR1 + p.i
      FROM kardex k JOIN n r ON r.i <= k.ANTGENT JOIN n p ON p.i <= k.FAKTOR1
     WHERE k.id IN (2101, 3101);
INSERT INTO fakbet (kardex_id, FAKNR, FAKBET, STATUS) VALUES (2101, 1, 'Sort', 'A'), (3101, 1, 'Sort', 'A');
WITH RECURSIVE l(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM l WHERE i < 8)
INSERT INTO ledtxt (kardex_id, FAKNR, LEDNR)
    SELECT k.id, 1, l.i FROM kardex k JOIN l ON l.i <= k.FAKTOR1 WHERE k.id IN (2101, 3101);

-- Measurements: lodging at heading and the grain yield at harvest, measured on every plot;
-- in Norway the heading date of the trial too.
INSERT INTO maaltid (id, kardex_id, MAALTID, stadium1, stadium2, dato1, mtbetnr, MAAL_OPR) VALUES
    (2101, 2101, 'A01', '59', '', NULL, NULL, 'C'),
    (2102, 2101, 'B01', '89', '', '2026-08-20T00:00:00.000', '130002', 'C'),
    (3101, 3101, 'A01', '59', '', NULL, NULL, 'C'),
    (3102, 3101, 'B01', '89', '', '2026-08-10T00:00:00.000', '130002', 'C');
INSERT INTO maalparm (id, kardex_id, maaltid_id, NIVEAU, LSNNR, DATO, UDFOERT, STADIUM, MAALFLAD, MP_OK, MP_STATUS,
                      MAAL_OPR, HT_STATUS) VALUES
    (2101, 2101, 2101, 'P', '071001', NULL, 'Ja', '59', 15, 'Nej', 1, 'C', 0),
    (2102, 2101, 2101, 'F', '071002', NULL, 'Ja', '59', NULL, 'Nej', 1, 'C', 0),
    (2103, 2101, 2102, 'P', '075001', '2026-08-20T00:00:00.000', 'Ja', '89', 15, 'Nej', 1, 'P', 0),
    (3101, 3101, 3101, 'P', '071001', NULL, 'Ja', '59', 15, 'Nej', 1, 'C', 0),
    (3102, 3101, 3102, 'P', '075001', '2026-08-10T00:00:00.000', 'Ja', '89', 15, 'Nej', 1, 'P', 0);
INSERT INTO forsmaal (maalparm_id, VAERDI) VALUES (2102, NULL);
INSERT INTO parcmaal (maalparm_id, INTNR, VAERDI, outlayer, UdenVaernNr)
    SELECT p.id, d.INTNR, CASE WHEN p.id IN (2103, 3102) THEN 55 + (d.INTNR * 7) % 13 END, 0, d.UdenVaernNr
      FROM maalparm p JOIN design d ON d.kardex_id = p.kardex_id AND d.PARCTYPE = 'ALM'
     WHERE p.id IN (2101, 2103, 3101, 3102);

-- A handheld terminal in each unit, holding the unit's trial.
INSERT INTO terminaler (id, tvk_nr, nr, navn, lastupdatepc) VALUES
    (2101, 21, 1, 'Håndterminal Hedmark', NULL),
    (3101, 31, 1, 'Handterminal Skaraborg', NULL);
INSERT INTO forsoeg_terminal (kardex_id, terminal_id, present) VALUES (2101, 2101, 0), (3101, 3101, 0);
