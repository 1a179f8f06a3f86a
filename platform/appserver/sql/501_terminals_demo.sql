-- Demo of the terminal exchange: two trials of unit 11 (2026) on terminal 1 with
-- plots, measurement times and parameters at all three levels, one approved
-- parameter, allowed values and some values measured on the PC.

-- Trial 2's measurement times have one-character codes, which a terminal cannot carry.
DELETE FROM forsoeg_terminal WHERE terminal_id = 1 AND kardex_id = 2;

INSERT INTO kardex (id, Tvk_Nr, HOSTAAR, egetnr, PLANNR, LBNR, TITEL, forsvrt_id, forsoegsgruppe_id, ADRSNR, AFGRNR,
                    DESIGNOP, DES_GODK, FAKTOR1, FAKTOR2, grundoplOK, markbehOK, forsbehOK, klasnr, FORSNR, RAEKKER,
                    ANTGENT, parclgd, parcbrd, SORTNR, plan_owner_tvk, design_owner) VALUES
    (501, 11, '2026', 51, '010052601', '001', 'Udbytte og lejesæd i vinterhvede', 1, 1, '0101', '1', 'Ja', 'Ja', 4, 1,
     'Ja', 'Nej', 'Nej', '160001', 'BLOK', 3, 3, 12, 1.5, '020001', 11, '11'),
    (502, 11, '2026', 52, '010062601', '002', 'Kvælstof og sort i vårbyg', 2, 1, '0102', '2', 'Ja', 'Ja', 3, 2,
     'Ja', 'Nej', 'Nej', '160001', 'SPLIT', 2, 2, 10, 1.5, '020003', 11, '11');

WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12)
INSERT INTO design (kardex_id, RK, PARCNR, GENT, INTNR, RUTENR, LF1, LF2, LF3, LF4, PARCTYPE, DELBLOK, UdenVaernNr)
    SELECT 501, (i - 1) / 4 + 1, (i - 1) % 4 + 1, (i - 1) / 4 + 1, 100 + i, i, ((i + (i - 1) / 4) % 4) + 1, 0, 0, 0,
           CASE WHEN i % 4 = 0 THEN 'MÅLER' ELSE 'ALM' END, 0, i FROM n;
INSERT INTO design (kardex_id, RK, PARCNR, GENT, INTNR, RUTENR, LF1, LF2, LF3, LF4, PARCTYPE, DELBLOK, UdenVaernNr)
    VALUES (501, 0, 0, 0, 199, 0, 0, 0, 0, 0, 'VÆRN', 0, NULL);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12)
INSERT INTO design (kardex_id, RK, PARCNR, GENT, INTNR, RUTENR, LF1, LF2, LF3, LF4, PARCTYPE, DELBLOK, UdenVaernNr)
    SELECT 502, (i - 1) / 6 + 1, (i - 1) % 6 + 1, (i - 1) / 6 + 1, i, i, ((i - 1) % 3) + 1, ((i - 1) / 3) % 2 + 1, 0,
           0, 'ALM', 0, i FROM n;

INSERT INTO maaltid (id, kardex_id, MAALTID, stadium1, stadium2, dato1, mtbetnr, MAAL_OPR) VALUES
    (501, 501, 'A01', '59', '', NULL, NULL, 'C'),
    (502, 501, 'B01', '89', '', '2025-08-05T00:00:00.000', '130002', 'C'),
    (503, 502, 'A01', '30', '', NULL, '130001', 'C');
INSERT INTO maalparm (id, kardex_id, maaltid_id, NIVEAU, LSNNR, DATO, UDFOERT, STADIUM, MAALFLAD, MP_OK, MP_STATUS,
                      MAAL_OPR, HT_STATUS, suptxt) VALUES
    (501, 501, 501, 'F', '071002', NULL, 'Ja', '59', NULL, 'Nej', 1, 'C', 0, NULL),
    (502, 501, 501, 'P', '071001', NULL, 'Ja', '59', 15, 'Nej', 1, 'C', 0, 'Skøn i hele parcellen'),
    (503, 501, 502, 'P', '075001', '2025-08-05T00:00:00.000', 'Ja', '89', 15, 'Nej', 1, 'P', 0, NULL),
    (504, 501, 502, 'L', '076004', NULL, 'Ja', '89', NULL, 'Nej', 1, 'C', 0, NULL),
    (505, 501, 502, 'P', '078001', '2025-08-05T00:00:00.000', 'Ja', '89', NULL, 'Ja', 1, 'C', 0, NULL),
    (506, 502, 503, 'P', '075001', NULL, 'Ja', '30', 10, 'Nej', 1, 'C', 0, NULL),
    (507, 502, 503, 'L', '076004', NULL, 'Ja', '30', NULL, 'Nej', 1, 'C', 0, NULL);
INSERT INTO forsmaal (maalparm_id, VAERDI) VALUES (501, NULL);
INSERT INTO parcmaal (maalparm_id, INTNR, VAERDI, outlayer, UdenVaernNr)
    SELECT p.id, d.INTNR, CASE WHEN p.id = 505 THEN 14 + d.INTNR % 5 WHEN p.id = 502 AND d.INTNR < 103 THEN 10 END,
           0, d.UdenVaernNr
      FROM maalparm p JOIN design d ON d.kardex_id = p.kardex_id AND d.PARCTYPE <> 'VÆRN'
     WHERE p.id IN (502, 503, 505, 506);
INSERT INTO ledmaal (maalparm_id, VAERDI, LF1, LF2, LF3, LF4)
    SELECT DISTINCT p.id, NULL, d.LF1, d.LF2, d.LF3, d.LF4
      FROM maalparm p JOIN design d ON d.kardex_id = p.kardex_id AND d.PARCTYPE <> 'VÆRN'
     WHERE p.id IN (504, 507);

INSERT INTO ht_tillad (lsnnr, liste) VALUES ('071001', '0,10,25,50,75,100');

INSERT INTO forsoeg_terminal (kardex_id, terminal_id, present) VALUES (501, 1, 0), (502, 1, 0);

-- Both trials' designs are approved: their factors and trial treatments exist, as the
-- approval makes them.
INSERT INTO fakbet (kardex_id, FAKNR, FAKBET, STATUS)
    SELECT k, f, b, 'A' FROM (SELECT 501 AS k, 1 AS f, 'Udsædsmængde' AS b UNION ALL SELECT 502, 1, 'Kvælstof'
                              UNION ALL SELECT 502, 2, 'Sort') n
     WHERE NOT EXISTS (SELECT 1 FROM fakbet x WHERE x.kardex_id = n.k AND x.FAKNR = n.f);
WITH RECURSIVE l(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM l WHERE i < 4)
INSERT INTO ledtxt (kardex_id, FAKNR, LEDNR)
    SELECT k.id, f.n, l.i FROM kardex k JOIN (SELECT 1 AS n UNION ALL SELECT 2) f JOIN l
     WHERE k.id IN (501, 502) AND l.i <= CASE f.n WHEN 1 THEN k.FAKTOR1 ELSE CASE WHEN k.FAKTOR2 > 1 THEN k.FAKTOR2 ELSE 0 END END
       AND NOT EXISTS (SELECT 1 FROM ledtxt x WHERE x.kardex_id = k.id AND x.FAKNR = f.n AND x.LEDNR = l.i);
