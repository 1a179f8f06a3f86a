-- Field design demo data: design types as the wizard reads them, and trials
-- that show every state of the design tab.

-- Factors a type does not use have no levels (0), so the wizard counts only the used ones.
UPDATE norm12_common SET maxf2 = 0, maxf3 = 0, maxf4 = 0 WHERE lsnnr IN ('BLOK', 'KVAD', 'ALPHA');
UPDATE norm12_common SET maxf3 = 0, maxf4 = 0 WHERE lsnnr = 'SPLIT';

-- Randomized blocks (code 2) and a plain alpha type whose empty plots may be kept or removed.
UPDATE norm12_common SET parcford_kode = 2 WHERE lsnnr = 'BLOK';
UPDATE norm12_common SET latinized = 'Nej', mingent = 2, maxgent = 4 WHERE lsnnr = 'ALPHA';
INSERT INTO reg_norm12re (fralsnnr, tilLsnnr, tilLsnbet) VALUES ('ALPHA', 'BLOK', 'Blokforsøg');

-- Guards before and after each block for the designed demo trials.
UPDATE kardex SET VAERN = '340001' WHERE DESIGNOP = 'Ja' AND VAERN IS NULL;

-- New trials of the own unit: an alpha trial of 2026 waiting for the wizard, a
-- block trial of 2026 whose default design is made when its design page opens.
INSERT INTO kardex (id, Tvk_Nr, HOSTAAR, egetnr, PLANNR, LBNR, TITEL, forsvrt_id, forsoegsgruppe_id, ADRSNR, AFGRNR,
                    DESIGNOP, DES_GODK, FAKTOR1, FAKTOR2, grundoplOK, markbehOK, forsbehOK, klasnr, FORSNR, RAEKKER,
                    ANTGENT, parclgd, parcbrd, VAERN, plan_owner_tvk, design_owner) VALUES
    (420, 11, '2026', 3, '010202601', '001', 'Sorter af vårbyg, alpha design', 1, 1, '0101', '2', 'Nej', 'Nej', 18, 1,
     'Ja', 'Nej', 'Nej', '160001', 'ALPHA', 3, 3, 10, 1.5, '340001', 11, '11'),
    (421, 11, '2026', 4, '010212601', '001', 'Kvælstof til vinterraps', 2, 1, '0102', '2', 'Nej', 'Nej', 6, 1,
     'Ja', 'Nej', 'Nej', '160001', 'BLOK', 2, 4, 12, 1.5, '340001', 11, '11');
INSERT INTO fakbet (kardex_id, FAKNR, FAKBET, STATUS) VALUES (420, 1, 'Sort', 'A'), (421, 1, 'Kvælstof', 'A');

-- Trial 5 (2026, not approved): a randomized block design in 2 rows with guards at both ends,
-- so the page shows blocks, guards and swaps at once.
DELETE FROM design WHERE kardex_id = 5;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10)
INSERT INTO design (kardex_id, RK, PARCNR, GENT, INTNR, RUTENR, LF1, LF2, LF3, LF4, PARCTYPE, DELBLOK, UdenVaernNr)
    SELECT 5, r.i, p.i, (r.i - 1) * 2 + min(max(p.i - 2, 0) / 8, 1) + 1, (r.i - 1) * 18 + p.i, r.i * 100 + p.i,
           CASE WHEN p.i IN (1, 18) THEN 0 ELSE ((p.i - 2) % 8 * 5 + (r.i * 2 + (p.i - 2) / 8) * 3) % 8 + 1 END,
           0, 0, 0, CASE WHEN p.i IN (1, 18) THEN 'VÆRN' ELSE 'ALM' END, 1,
           CASE WHEN p.i IN (1, 18) THEN NULL ELSE (r.i - 1) * 16 + p.i - 1 END
      FROM n r, (WITH RECURSIVE m(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM m WHERE i < 18) SELECT i FROM m) p
     WHERE r.i <= 2;
UPDATE kardex SET RAEKKER = 2, ANTGENT = 4 WHERE id = 5;
UPDATE fsdesign SET raekker = 2, antgent = 4, vaern = '340001' WHERE kardex_id = 5;
