-- The demo's designs agree with themselves: every trial's basic data and design parameters
-- say what its plots are, and every trial and plan lies within its design type's limits.

-- A square (jump) design has as many replicates and rows as its levels: 4 of each, as its
-- trial and its plan have.
UPDATE norm12_common SET maxf1 = 4, raekker = 4, mingent = 4, maxgent = 4, fastrk = 'Ja' WHERE lsnnr = 'KVAD';

-- A factorial type for plans that cross factor 1 with a second or third factor, never offered
-- to a new trial.
INSERT INTO norm12_common (lsnnr, owner, parcford_kode, splitplot, latinized, raekker, maxf1, maxf2, maxf3, maxf4,
                           antfak, mingent, maxgent, fastrk, pcvldes, created, rettet)
    VALUES ('FAKT', 'DK', 2, 'Nej', 'Nej', 1, 20, 10, 6, 0, 3, 2, 6, 'Nej', 'Nej', '2025-11-20T10:00:00.000',
            '2025-11-20T10:00:00.000');
INSERT INTO norm12_language (norm12_common_id, languageid, lsnbet, parcford)
    SELECT c.id, l.languageid, l.lsnbet, l.parcford FROM norm12_common c,
        (SELECT 'da' AS languageid, 'Faktorforsøg' AS lsnbet, 'Blok' AS parcford
         UNION ALL SELECT 'en', 'Factorial trial', 'Block'
         UNION ALL SELECT 'no', 'Faktorforsøk', 'Blokk'
         UNION ALL SELECT 'sv', 'Faktorförsök', 'Block') l
     WHERE c.lsnnr = 'FAKT';
INSERT INTO norm12_country (countryid, lsnnr) VALUES ('DK', 'FAKT');
-- Its plans: fungicide x timing (factors 1 and 3), nitrogen x split application (factors 1 and 2).
UPDATE planid SET FORSNR = 'FAKT' WHERE id IN (4, 60);

-- Trials laid out one replicate per row have as many replicates as rows.
UPDATE kardex SET ANTGENT = 4 WHERE id IN (1, 2) AND RAEKKER = 4;
UPDATE kardex SET ANTGENT = 3 WHERE id IN (7, 8) AND RAEKKER = 3;
UPDATE fsdesign SET antgent = 3, raekker = 3 WHERE kardex_id = 8;

-- No plot lies outside the field (row 0). Trial 2 has its guards where its guard kind (guards at
-- the ends) puts them: at both ends of every row.
DELETE FROM design WHERE RK = 0 AND kardex_id IN (2, 501);
UPDATE design SET PARCNR = PARCNR + 1 WHERE kardex_id = 2;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4)
INSERT INTO design (kardex_id, RK, PARCNR, GENT, INTNR, RUTENR, LF1, LF2, LF3, LF4, PARCTYPE, DELBLOK, UdenVaernNr)
    SELECT 2, n.i, e.p, n.i, 900 + (n.i - 1) * 2 + e.k, 0, 0, 0, 0, 0, 'VÆRN', 0, NULL
      FROM n, (SELECT 1 AS p, 0 AS k UNION ALL SELECT 10, 1) e;

-- The square trial of 2025: four levels in four replicates and four rows, so its default
-- design is a Latin square.
UPDATE kardex SET RAEKKER = 4, ANTGENT = 4, parclgd = 10, parcbrd = 1.5 WHERE id = 4;

-- The split-plot trial of 2025 (5 levels of nitrogen x 2 of factor 2): four replicates, each
-- in a row of its own holding every combination once.
DELETE FROM design WHERE kardex_id = 3;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10)
INSERT INTO design (kardex_id, RK, PARCNR, GENT, INTNR, RUTENR, LF1, LF2, LF3, LF4, PARCTYPE, DELBLOK, UdenVaernNr)
    SELECT 3, r.i, p.i, r.i, (r.i - 1) * 10 + p.i, r.i * 100 + p.i, ((p.i - 1) % 5 + r.i * 2) % 5 + 1,
           (p.i - 1) / 5 + 1, 0, 0, 'ALM', 1, (r.i - 1) * 10 + p.i
      FROM n r, n p
     WHERE r.i <= 4;
UPDATE kardex SET RAEKKER = 4, ANTGENT = 4 WHERE id = 3;
UPDATE fsdesign SET raekker = 4, antgent = 4, faktor1 = 5, faktor2 = 2 WHERE kardex_id = 3;
