-- Demo plots of the register's trials with a design (after the field design's
-- plots table exists).

-- Plots: one row of plots per replicate, levels shuffled by a fixed rule.
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10)
INSERT INTO design (kardex_id, RK, PARCNR, GENT, INTNR, RUTENR, LF1, LF2, LF3, LF4, PARCTYPE, DELBLOK, UdenVaernNr)
    SELECT k.id, r.i, p.i, r.i, (r.i - 1) * k.FAKTOR1 * coalesce(k.FAKTOR2, 1) + p.i, r.i * 100 + p.i,
           ((p.i + r.i * 3) % k.FAKTOR1) + 1, CASE WHEN k.FAKTOR2 > 1 THEN ((p.i - 1) % k.FAKTOR2) + 1 ELSE 0 END, 0, 0,
           'ALM', 0, (r.i - 1) * k.FAKTOR1 + p.i
      FROM kardex k JOIN n r ON r.i <= k.ANTGENT / 2 JOIN n p ON p.i <= k.FAKTOR1
     WHERE k.DESIGNOP = 'Ja';
INSERT INTO design (kardex_id, RK, PARCNR, GENT, INTNR, RUTENR, LF1, LF2, LF3, LF4, PARCTYPE, DELBLOK, UdenVaernNr)
    VALUES (2, 0, 0, 0, 900, 0, 0, 0, 0, 0, 'VÆRN', 0, 0);

-- Plot values of the harvest yield of trial 2.
INSERT INTO parcmaal (maalparm_id, INTNR, VAERDI, outlayer, UdenVaernNr)
    SELECT 1, INTNR, 70 + (INTNR * 7) % 15, 0, UdenVaernNr FROM design WHERE kardex_id = 2 AND PARCTYPE = 'ALM';
