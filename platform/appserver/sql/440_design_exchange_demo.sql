-- Demo data of the design transformations: a block trial of 2026 laid out with one
-- replicate per row (no guards, not approved), so the wizard offers splitting the
-- rows, turning the replicates and merging the rows; trial 5 (two blocks per row)
-- offers splitting between its blocks and merging.
INSERT INTO kardex (id, Tvk_Nr, HOSTAAR, egetnr, PLANNR, LBNR, TITEL, forsvrt_id, forsoegsgruppe_id, ADRSNR, AFGRNR,
                    DESIGNOP, DES_GODK, FAKTOR1, FAKTOR2, grundoplOK, markbehOK, forsbehOK, klasnr, FORSNR, RAEKKER,
                    ANTGENT, parclgd, parcbrd, VAERN, plan_owner_tvk, design_owner) VALUES
    (440, 11, '2026', 5, '010222601', '001', 'Kalk til vårbyg, en gentagelse pr. række', 2, 1, '0102', '2', 'Ja',
     'Nej', 6, 1, 'Ja', 'Nej', 'Nej', '160001', 'BLOK', 3, 3, 10, 1.5, '340001', 11, '11');
INSERT INTO fakbet (kardex_id, FAKNR, FAKBET, STATUS) VALUES (440, 1, 'Kalk', 'A');
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6)
INSERT INTO design (kardex_id, RK, PARCNR, GENT, INTNR, RUTENR, LF1, LF2, LF3, LF4, PARCTYPE, DELBLOK, UdenVaernNr)
    SELECT 440, r.i, p.i, r.i, (r.i - 1) * 6 + p.i, r.i * 100 + p.i, ((p.i * 5 + r.i * 2) % 6) + 1, 0, 0, 0, 'ALM', 0,
           (r.i - 1) * 6 + p.i
      FROM n r, n p
     WHERE r.i <= 3;
