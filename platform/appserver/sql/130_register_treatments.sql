-- Trial treatments as the tree they are: treatment levels of each factor,
-- treatment times of a level, doses of a time, specifications of a dose. The
-- register reads them flattened (prvFb) and writes them back into these tables.
-- Fertiliser samples that hold a time, dose or specification from deletion.
-- Demo data of the basic treatments, the organic-fertiliser forms and the
-- weekly plan of unit 11.

DROP TABLE fb;

CREATE TABLE ledtxt (id INTEGER PRIMARY KEY, kardex_id INTEGER NOT NULL, FAKNR INTEGER NOT NULL, LEDNR INTEGER NOT NULL,
    status TEXT DEFAULT 'A', OPTMARK TEXT, AFPRSTAT TEXT, AfgrNr TEXT, EAfgrNr TEXT);
CREATE TABLE forsbeh (id INTEGER PRIMARY KEY, kardex_id INTEGER NOT NULL, ledtxt_id INTEGER NOT NULL, BEH_NR INTEGER,
    status TEXT DEFAULT 'A', UDFOERT TEXT DEFAULT 'Ja', DATO TEXT, STADIUM TEXT, fb_ok TEXT DEFAULT 'Nej',
    behtidnr TEXT, stadium1 TEXT, stadium2 TEXT, dato1 TEXT, oprind TEXT);
CREATE TABLE forsdos (id INTEGER PRIMARY KEY, kardex_id INTEGER NOT NULL, forsbeh_id INTEGER NOT NULL, lsnnr TEXT,
    mgd REAL, status TEXT DEFAULT 'A', oprind TEXT);
CREATE TABLE sekmid (id INTEGER PRIMARY KEY, kardex_id INTEGER NOT NULL, forsdos_id INTEGER NOT NULL, lsnnr TEXT,
    mgd REAL, status TEXT DEFAULT 'A', oprind TEXT);
CREATE TABLE gp_proeve (id INTEGER PRIMARY KEY, forsbeh_id INTEGER, forsdos_id INTEGER, sekmid_id INTEGER);
CREATE INDEX ledtxt_kardex ON ledtxt (kardex_id, FAKNR, LEDNR);
CREATE INDEX forsbeh_ledtxt ON forsbeh (ledtxt_id);
CREATE INDEX forsdos_forsbeh ON forsdos (forsbeh_id);
CREATE INDEX sekmid_forsdos ON sekmid (forsdos_id);

-- The fifty-year form: periods (group 0), crop rotations (1), manure levels (2), certainty (3).
UPDATE reg_norm SET grp = 0 WHERE norm = '27' AND lsnnr IN ('270001', '270002');
UPDATE reg_norm SET grp = 1 WHERE norm = '27' AND lsnnr IN ('270011', '270012');
INSERT INTO reg_norm (norm, lsnnr, lsnbet, grp) VALUES ('27', '270031', 'Ingen husdyrgødning', 2),
    ('27', '270032', 'Lidt husdyrgødning', 2), ('27', '270033', 'Meget husdyrgødning', 2);

-- Trial 2 (varieties of winter wheat, 8 levels): each level fertilised before sowing, sprayed at heading.
INSERT INTO ledtxt (id, kardex_id, FAKNR, LEDNR, AfgrNr) VALUES
    (201, 2, 1, 1, '1'), (202, 2, 1, 2, '1'), (203, 2, 1, 3, '1'), (204, 2, 1, 4, '1'),
    (205, 2, 1, 5, '1'), (206, 2, 1, 6, '1'), (207, 2, 1, 7, '1'), (208, 2, 1, 8, '1');
INSERT INTO forsbeh (id, kardex_id, ledtxt_id, BEH_NR, status, UDFOERT, DATO, STADIUM, behtidnr, stadium1, stadium2)
    SELECT 200 + 2 * (id - 200) - 1, 2, id, 1, 'L', 'Ja', '2025-03-28T00:00:00.000', '21', '130001', '', '' FROM ledtxt
    WHERE kardex_id = 2;
INSERT INTO forsbeh (id, kardex_id, ledtxt_id, BEH_NR, status, UDFOERT, DATO, STADIUM, behtidnr, stadium1, stadium2)
    SELECT 200 + 2 * (id - 200), 2, id, 2, 'A', 'Ja', NULL, NULL, '130005', '51', '59' FROM ledtxt WHERE kardex_id = 2;
INSERT INTO forsdos (kardex_id, forsbeh_id, lsnnr, mgd) SELECT 2, id, '030001', 300 FROM forsbeh
    WHERE kardex_id = 2 AND BEH_NR = 1;
INSERT INTO forsdos (kardex_id, forsbeh_id, lsnnr, mgd) SELECT 2, id, '050002', 0.5 FROM forsbeh
    WHERE kardex_id = 2 AND BEH_NR = 2 AND ledtxt_id <> 201;
INSERT INTO sekmid (kardex_id, forsdos_id, lsnnr, mgd) SELECT 2, d.id, '050004', 0.25 FROM forsdos d
    JOIN forsbeh b ON b.id = d.forsbeh_id WHERE b.kardex_id = 2 AND b.BEH_NR = 2 AND b.ledtxt_id IN (203, 204);
UPDATE forsbeh SET UDFOERT = 'Nej', DATO = NULL, STADIUM = NULL WHERE id = 216;
INSERT INTO gp_proeve (forsbeh_id) VALUES (201);

-- Trial 3 (nitrogen to spring barley): 5 nitrogen levels, 2 levels of factor 2.
INSERT INTO ledtxt (id, kardex_id, FAKNR, LEDNR, AfgrNr, OPTMARK) VALUES
    (301, 3, 1, 1, '2', NULL), (302, 3, 1, 2, '2', NULL), (303, 3, 1, 3, '2', NULL), (304, 3, 1, 4, '2', NULL),
    (305, 3, 1, 5, '2', NULL), (311, 3, 2, 1, NULL, NULL), (312, 3, 2, 2, NULL, NULL);
INSERT INTO forsbeh (id, kardex_id, ledtxt_id, BEH_NR, UDFOERT, DATO, STADIUM, behtidnr, stadium1)
    SELECT id, 3, id, 1, 'Ja', '2025-04-10T00:00:00.000', '30', '130001', '' FROM ledtxt WHERE kardex_id = 3 AND FAKNR = 1
    AND LEDNR > 1;
INSERT INTO forsdos (kardex_id, forsbeh_id, lsnnr, mgd) SELECT 3, id, '030002', 30 * (id - 301) FROM forsbeh
    WHERE kardex_id = 3;
INSERT INTO forsbeh (id, kardex_id, ledtxt_id, BEH_NR, UDFOERT, behtidnr, stadium1, stadium2)
    VALUES (321, 3, 312, 1, 'Ja', '130004', '10', '30');
INSERT INTO forsdos (kardex_id, forsbeh_id, lsnnr, mgd) VALUES (3, 321, '060002', 1);

-- Trial 5 (2026): two levels, one time each.
INSERT INTO ledtxt (id, kardex_id, FAKNR, LEDNR, AfgrNr) VALUES (501, 5, 1, 1, '1'), (502, 5, 1, 2, '1');
INSERT INTO forsbeh (id, kardex_id, ledtxt_id, BEH_NR, UDFOERT, behtidnr, dato1)
    VALUES (501, 5, 501, 1, 'Ja', '130001', '2026-09-20T00:00:00.000'),
           (502, 5, 502, 1, 'Ja', '130001', '2026-09-20T00:00:00.000');
INSERT INTO forsdos (kardex_id, forsbeh_id, lsnnr, mgd) VALUES (5, 501, '030001', 200), (5, 502, '030001', 400);

-- Basic treatments of the 2026 trials.
INSERT INTO markbeh (kardex_id, DATO, STADIUM, LSNNR, MGD, OMFANG) VALUES
    (5, '2026-09-02T00:00:00.000', '', '060001', 1, '350003'),
    (5, '2026-09-21T00:00:00.000', '', '030001', 150, '350003'),
    (6, '2026-03-30T00:00:00.000', '30', '050001', 2.5, '350001');
INSERT INTO org_stof (kardex_id, AAR, AFGRNR, E_AFGR, PLOVTID, PLOVAAR, H_NEDM) VALUES
    (2, '2025', '1', NULL, '09', '2024', 'Nej'), (2, '2024', '2', NULL, '10', '2023', 'Ja'),
    (2, '2023', '1', '2', '03', '2023', 'Nej'), (2, '2022', '3', NULL, '11', '2021', 'Ja'),
    (2, '2021', '2', NULL, '04', '2021', 'Nej');
INSERT INTO org_st1 (org_stof_id, UDB_AAR, LSNNR, MGD, UDB_TID)
    SELECT id, '2025', '040001', 25, '03' FROM org_stof WHERE kardex_id = 2 AND AAR = '2025';

-- Weekly plan: activities of unit 11 in both years, some done, some late, some ahead.
INSERT INTO aktivitet (kardex_id, Maaltid, MtBet, Status, Stadium1, Dato1, PlanStadium, PlanDato, Type, Tekst, UgeFlyt) VALUES
    (2, '1', 'Stadium 30', 'Udført', '30', '2025-04-14T00:00:00.000', NULL, NULL, 'M', 'Bedøm plantebestand', 0),
    (2, '1', 'Før såning', 'Udført', NULL, '2024-12-30T00:00:00.000', NULL, NULL, 'F', '', 0),
    (2, '2', 'Ved skridning', 'Planlagt', NULL, '2025-06-02T00:00:00.000', NULL, NULL, 'F', 'Svampesprøjtning', 0),
    (3, '1', 'Før såning', 'Udført', NULL, '2025-04-07T00:00:00.000', NULL, NULL, 'F', 'Kvælstof efter plan', 0),
    (3, NULL, 'Ved høst', 'Planlagt', NULL, NULL, NULL, '2025-08-11T00:00:00.000', 'A', 'Høst forsøget', 0),
    (101, NULL, 'Efter høst', 'Planlagt', NULL, NULL, NULL, '2025-08-25T00:00:00.000', 'A', '', 0),
    (6, '1', 'Før såning', 'Udført', NULL, '2026-09-14T00:00:00.000', NULL, NULL, 'F', 'Grundgødning', 0),
    (6, NULL, 'Ved fremspiring', 'Planlagt', NULL, NULL, NULL, '2026-11-23T00:00:00.000', 'A', 'Tæl planter', 0),
    (6, NULL, 'Ved fremspiring', 'Planlagt', NULL, NULL, NULL, '2026-12-07T00:00:00.000', 'A', 'Fotografer forsøget', 1),
    (6, NULL, 'Efter høst', 'Udført', NULL, NULL, NULL, '2026-12-14T00:00:00.000', 'A', 'Jordprøver', 0),
    (6, NULL, 'Før såning', 'Planlagt', NULL, NULL, NULL, '2026-12-16T00:00:00.000', 'A', 'Pløj forsøgsarealet', 0),
    (6, NULL, 'Ved fremspiring', 'Planlagt', NULL, NULL, NULL, '2026-12-29T00:00:00.000', 'A', 'Årsskifte: uge 53', 0),
    (6, NULL, 'Ved fremspiring', 'Planlagt', NULL, NULL, NULL, '2027-01-05T00:00:00.000', 'A', '', 0);
INSERT INTO aktivitet_tekster (languageid, Tekst) VALUES ('no', 'Så forsøket'), ('no', 'Høst forsøket'),
    ('sv', 'Så försöket'), ('sv', 'Skörda försöket'), ('da', 'Jordprøver'), ('en', 'Soil samples');
UPDATE kardex SET ADRSNR = '0102' WHERE id IN (3, 6);
UPDATE kardex SET inetkemi = 'Ja', inetgdn = 'Ja' WHERE id = 2;
UPDATE forsvrt SET ADR2 = 'Vestergade 3', mobiltlf = '20304050' WHERE id = 1;
INSERT INTO forsbeh_language (forsbeh_id, supbeh, languageid)
    SELECT id, 'Ved begyndende svampeangreb', 'da' FROM forsbeh WHERE kardex_id = 2 AND BEH_NR = 2;
INSERT INTO forsbeh_language (forsbeh_id, supbeh, languageid)
    SELECT id, 'At the first signs of disease', 'en' FROM forsbeh WHERE kardex_id = 2 AND BEH_NR = 2;
