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
-- in a row of its own holding every combination once (its plots below).
UPDATE kardex SET RAEKKER = 4, ANTGENT = 4 WHERE id = 3;
UPDATE fsdesign SET raekker = 4, antgent = 4, faktor1 = 5, faktor2 = 2 WHERE kardex_id = 3;

-- Every demo design with its parameters is what its producer makes from them and the seed
-- stored with them (the wizard, opened on that seed, shows the same layout): the plots below
-- were made by the client's producers and guard rules. The transformations' trial gets a seed too.
UPDATE fsdesign SET randomno = 17 WHERE kardex_id = 440;
DELETE FROM design WHERE kardex_id = 3;
INSERT INTO design (kardex_id, RK, PARCNR, GENT, INTNR, RUTENR, LF1, LF2, LF3, LF4, PARCTYPE, DELBLOK, UdenVaernNr) VALUES
    (3, 1, 1, 1, 1, 101, 0, 0, 0, 0, 'VÆRN', 1, NULL),
    (3, 1, 2, 1, 2, 102, 3, 1, 0, 0, 'ALM', 1, 1),
    (3, 1, 3, 1, 3, 103, 4, 1, 0, 0, 'ALM', 1, 2),
    (3, 1, 4, 1, 4, 104, 1, 2, 0, 0, 'ALM', 1, 3),
    (3, 1, 5, 1, 5, 105, 4, 2, 0, 0, 'ALM', 1, 4),
    (3, 1, 6, 1, 6, 106, 2, 2, 0, 0, 'ALM', 1, 5),
    (3, 1, 7, 1, 7, 107, 5, 2, 0, 0, 'ALM', 1, 6),
    (3, 1, 8, 1, 8, 108, 3, 2, 0, 0, 'ALM', 1, 7),
    (3, 1, 9, 1, 9, 109, 5, 1, 0, 0, 'ALM', 1, 8),
    (3, 1, 10, 1, 10, 110, 1, 1, 0, 0, 'ALM', 1, 9),
    (3, 1, 11, 1, 11, 111, 2, 1, 0, 0, 'ALM', 1, 10),
    (3, 1, 12, 1, 12, 112, 0, 0, 0, 0, 'VÆRN', 1, NULL),
    (3, 2, 1, 2, 13, 201, 0, 0, 0, 0, 'VÆRN', 1, NULL),
    (3, 2, 2, 2, 14, 202, 2, 1, 0, 0, 'ALM', 1, 11),
    (3, 2, 3, 2, 15, 203, 2, 2, 0, 0, 'ALM', 1, 12),
    (3, 2, 4, 2, 16, 204, 5, 2, 0, 0, 'ALM', 1, 13),
    (3, 2, 5, 2, 17, 205, 1, 2, 0, 0, 'ALM', 1, 14),
    (3, 2, 6, 2, 18, 206, 3, 2, 0, 0, 'ALM', 1, 15),
    (3, 2, 7, 2, 19, 207, 4, 2, 0, 0, 'ALM', 1, 16),
    (3, 2, 8, 2, 20, 208, 5, 1, 0, 0, 'ALM', 1, 17),
    (3, 2, 9, 2, 21, 209, 3, 1, 0, 0, 'ALM', 1, 18),
    (3, 2, 10, 2, 22, 210, 4, 1, 0, 0, 'ALM', 1, 19),
    (3, 2, 11, 2, 23, 211, 1, 1, 0, 0, 'ALM', 1, 20),
    (3, 2, 12, 2, 24, 212, 0, 0, 0, 0, 'VÆRN', 1, NULL),
    (3, 3, 1, 3, 25, 301, 0, 0, 0, 0, 'VÆRN', 1, NULL),
    (3, 3, 2, 3, 26, 302, 4, 2, 0, 0, 'ALM', 1, 21),
    (3, 3, 3, 3, 27, 303, 1, 2, 0, 0, 'ALM', 1, 22),
    (3, 3, 4, 3, 28, 304, 5, 1, 0, 0, 'ALM', 1, 23),
    (3, 3, 5, 3, 29, 305, 2, 2, 0, 0, 'ALM', 1, 24),
    (3, 3, 6, 3, 30, 306, 2, 1, 0, 0, 'ALM', 1, 25),
    (3, 3, 7, 3, 31, 307, 1, 1, 0, 0, 'ALM', 1, 26),
    (3, 3, 8, 3, 32, 308, 4, 1, 0, 0, 'ALM', 1, 27),
    (3, 3, 9, 3, 33, 309, 5, 2, 0, 0, 'ALM', 1, 28),
    (3, 3, 10, 3, 34, 310, 3, 1, 0, 0, 'ALM', 1, 29),
    (3, 3, 11, 3, 35, 311, 3, 2, 0, 0, 'ALM', 1, 30),
    (3, 3, 12, 3, 36, 312, 0, 0, 0, 0, 'VÆRN', 1, NULL),
    (3, 4, 1, 4, 37, 401, 0, 0, 0, 0, 'VÆRN', 1, NULL),
    (3, 4, 2, 4, 38, 402, 3, 2, 0, 0, 'ALM', 1, 31),
    (3, 4, 3, 4, 39, 403, 5, 2, 0, 0, 'ALM', 1, 32),
    (3, 4, 4, 4, 40, 404, 4, 1, 0, 0, 'ALM', 1, 33),
    (3, 4, 5, 4, 41, 405, 1, 1, 0, 0, 'ALM', 1, 34),
    (3, 4, 6, 4, 42, 406, 1, 2, 0, 0, 'ALM', 1, 35),
    (3, 4, 7, 4, 43, 407, 5, 1, 0, 0, 'ALM', 1, 36),
    (3, 4, 8, 4, 44, 408, 3, 1, 0, 0, 'ALM', 1, 37),
    (3, 4, 9, 4, 45, 409, 2, 2, 0, 0, 'ALM', 1, 38),
    (3, 4, 10, 4, 46, 410, 2, 1, 0, 0, 'ALM', 1, 39),
    (3, 4, 11, 4, 47, 411, 4, 2, 0, 0, 'ALM', 1, 40),
    (3, 4, 12, 4, 48, 412, 0, 0, 0, 0, 'VÆRN', 1, NULL);
DELETE FROM design WHERE kardex_id = 5;
INSERT INTO design (kardex_id, RK, PARCNR, GENT, INTNR, RUTENR, LF1, LF2, LF3, LF4, PARCTYPE, DELBLOK, UdenVaernNr) VALUES
    (5, 1, 1, 1, 1, 101, 0, 0, 0, 0, 'VÆRN', 1, NULL),
    (5, 1, 2, 1, 2, 102, 5, 0, 0, 0, 'ALM', 1, 1),
    (5, 1, 3, 1, 3, 103, 2, 0, 0, 0, 'ALM', 1, 2),
    (5, 1, 4, 1, 4, 104, 6, 0, 0, 0, 'ALM', 1, 3),
    (5, 1, 5, 1, 5, 105, 4, 0, 0, 0, 'ALM', 1, 4),
    (5, 1, 6, 1, 6, 106, 1, 0, 0, 0, 'ALM', 1, 5),
    (5, 1, 7, 1, 7, 107, 3, 0, 0, 0, 'ALM', 1, 6),
    (5, 1, 8, 1, 8, 108, 7, 0, 0, 0, 'ALM', 1, 7),
    (5, 1, 9, 1, 9, 109, 8, 0, 0, 0, 'ALM', 1, 8),
    (5, 1, 10, 1, 10, 110, 0, 0, 0, 0, 'VÆRN', 1, NULL),
    (5, 1, 11, 2, 11, 201, 0, 0, 0, 0, 'VÆRN', 1, NULL),
    (5, 1, 12, 2, 12, 202, 5, 0, 0, 0, 'ALM', 1, 9),
    (5, 1, 13, 2, 13, 203, 3, 0, 0, 0, 'ALM', 1, 10),
    (5, 1, 14, 2, 14, 204, 2, 0, 0, 0, 'ALM', 1, 11),
    (5, 1, 15, 2, 15, 205, 6, 0, 0, 0, 'ALM', 1, 12),
    (5, 1, 16, 2, 16, 206, 7, 0, 0, 0, 'ALM', 1, 13),
    (5, 1, 17, 2, 17, 207, 8, 0, 0, 0, 'ALM', 1, 14),
    (5, 1, 18, 2, 18, 208, 1, 0, 0, 0, 'ALM', 1, 15),
    (5, 1, 19, 2, 19, 209, 4, 0, 0, 0, 'ALM', 1, 16),
    (5, 1, 20, 2, 20, 210, 0, 0, 0, 0, 'VÆRN', 1, NULL),
    (5, 2, 1, 3, 21, 301, 0, 0, 0, 0, 'VÆRN', 1, NULL),
    (5, 2, 2, 3, 22, 302, 8, 0, 0, 0, 'ALM', 1, 17),
    (5, 2, 3, 3, 23, 303, 5, 0, 0, 0, 'ALM', 1, 18),
    (5, 2, 4, 3, 24, 304, 2, 0, 0, 0, 'ALM', 1, 19),
    (5, 2, 5, 3, 25, 305, 6, 0, 0, 0, 'ALM', 1, 20),
    (5, 2, 6, 3, 26, 306, 7, 0, 0, 0, 'ALM', 1, 21),
    (5, 2, 7, 3, 27, 307, 1, 0, 0, 0, 'ALM', 1, 22),
    (5, 2, 8, 3, 28, 308, 3, 0, 0, 0, 'ALM', 1, 23),
    (5, 2, 9, 3, 29, 309, 4, 0, 0, 0, 'ALM', 1, 24),
    (5, 2, 10, 3, 30, 310, 0, 0, 0, 0, 'VÆRN', 1, NULL),
    (5, 2, 11, 4, 31, 401, 0, 0, 0, 0, 'VÆRN', 1, NULL),
    (5, 2, 12, 4, 32, 402, 7, 0, 0, 0, 'ALM', 1, 25),
    (5, 2, 13, 4, 33, 403, 6, 0, 0, 0, 'ALM', 1, 26),
    (5, 2, 14, 4, 34, 404, 5, 0, 0, 0, 'ALM', 1, 27),
    (5, 2, 15, 4, 35, 405, 3, 0, 0, 0, 'ALM', 1, 28),
    (5, 2, 16, 4, 36, 406, 2, 0, 0, 0, 'ALM', 1, 29),
    (5, 2, 17, 4, 37, 407, 4, 0, 0, 0, 'ALM', 1, 30),
    (5, 2, 18, 4, 38, 408, 8, 0, 0, 0, 'ALM', 1, 31),
    (5, 2, 19, 4, 39, 409, 1, 0, 0, 0, 'ALM', 1, 32),
    (5, 2, 20, 4, 40, 410, 0, 0, 0, 0, 'VÆRN', 1, NULL);
DELETE FROM design WHERE kardex_id = 8;
INSERT INTO design (kardex_id, RK, PARCNR, GENT, INTNR, RUTENR, LF1, LF2, LF3, LF4, PARCTYPE, DELBLOK, UdenVaernNr) VALUES
    (8, 1, 1, 1, 1, 101, 0, 0, 0, 0, 'VÆRN', 1, NULL),
    (8, 1, 2, 1, 2, 102, 4, 0, 0, 0, 'ALM', 1, 1),
    (8, 1, 3, 1, 3, 103, 1, 0, 0, 0, 'ALM', 1, 2),
    (8, 1, 4, 1, 4, 104, 5, 0, 0, 0, 'ALM', 1, 3),
    (8, 1, 5, 1, 5, 105, 3, 0, 0, 0, 'ALM', 1, 4),
    (8, 1, 6, 1, 6, 106, 2, 0, 0, 0, 'ALM', 1, 5),
    (8, 1, 7, 1, 7, 107, 6, 0, 0, 0, 'ALM', 1, 6),
    (8, 1, 8, 1, 8, 108, 0, 0, 0, 0, 'VÆRN', 1, NULL),
    (8, 2, 1, 2, 9, 201, 0, 0, 0, 0, 'VÆRN', 1, NULL),
    (8, 2, 2, 2, 10, 202, 2, 0, 0, 0, 'ALM', 1, 7),
    (8, 2, 3, 2, 11, 203, 4, 0, 0, 0, 'ALM', 1, 8),
    (8, 2, 4, 2, 12, 204, 6, 0, 0, 0, 'ALM', 1, 9),
    (8, 2, 5, 2, 13, 205, 5, 0, 0, 0, 'ALM', 1, 10),
    (8, 2, 6, 2, 14, 206, 1, 0, 0, 0, 'ALM', 1, 11),
    (8, 2, 7, 2, 15, 207, 3, 0, 0, 0, 'ALM', 1, 12),
    (8, 2, 8, 2, 16, 208, 0, 0, 0, 0, 'VÆRN', 1, NULL),
    (8, 3, 1, 3, 17, 301, 0, 0, 0, 0, 'VÆRN', 1, NULL),
    (8, 3, 2, 3, 18, 302, 6, 0, 0, 0, 'ALM', 1, 13),
    (8, 3, 3, 3, 19, 303, 2, 0, 0, 0, 'ALM', 1, 14),
    (8, 3, 4, 3, 20, 304, 5, 0, 0, 0, 'ALM', 1, 15),
    (8, 3, 5, 3, 21, 305, 1, 0, 0, 0, 'ALM', 1, 16),
    (8, 3, 6, 3, 22, 306, 3, 0, 0, 0, 'ALM', 1, 17),
    (8, 3, 7, 3, 23, 307, 4, 0, 0, 0, 'ALM', 1, 18),
    (8, 3, 8, 3, 24, 308, 0, 0, 0, 0, 'VÆRN', 1, NULL);
DELETE FROM design WHERE kardex_id = 440;
INSERT INTO design (kardex_id, RK, PARCNR, GENT, INTNR, RUTENR, LF1, LF2, LF3, LF4, PARCTYPE, DELBLOK, UdenVaernNr) VALUES
    (440, 1, 1, 1, 1, 101, 4, 0, 0, 0, 'ALM', 1, 1),
    (440, 1, 2, 1, 2, 102, 1, 0, 0, 0, 'ALM', 1, 2),
    (440, 1, 3, 1, 3, 103, 5, 0, 0, 0, 'ALM', 1, 3),
    (440, 1, 4, 1, 4, 104, 3, 0, 0, 0, 'ALM', 1, 4),
    (440, 1, 5, 1, 5, 105, 2, 0, 0, 0, 'ALM', 1, 5),
    (440, 1, 6, 1, 6, 106, 6, 0, 0, 0, 'ALM', 1, 6),
    (440, 2, 1, 2, 7, 201, 2, 0, 0, 0, 'ALM', 1, 7),
    (440, 2, 2, 2, 8, 202, 4, 0, 0, 0, 'ALM', 1, 8),
    (440, 2, 3, 2, 9, 203, 6, 0, 0, 0, 'ALM', 1, 9),
    (440, 2, 4, 2, 10, 204, 5, 0, 0, 0, 'ALM', 1, 10),
    (440, 2, 5, 2, 11, 205, 1, 0, 0, 0, 'ALM', 1, 11),
    (440, 2, 6, 2, 12, 206, 3, 0, 0, 0, 'ALM', 1, 12),
    (440, 3, 1, 3, 13, 301, 6, 0, 0, 0, 'ALM', 1, 13),
    (440, 3, 2, 3, 14, 302, 2, 0, 0, 0, 'ALM', 1, 14),
    (440, 3, 3, 3, 15, 303, 5, 0, 0, 0, 'ALM', 1, 15),
    (440, 3, 4, 3, 16, 304, 1, 0, 0, 0, 'ALM', 1, 16),
    (440, 3, 5, 3, 17, 305, 3, 0, 0, 0, 'ALM', 1, 17),
    (440, 3, 6, 3, 18, 306, 4, 0, 0, 0, 'ALM', 1, 18);
