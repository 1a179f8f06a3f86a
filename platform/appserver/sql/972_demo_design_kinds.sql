-- Every kind of design a person can make in the window: a systematic type, a Latinized alpha
-- type and a strip-plot type beside the randomized, split-plot, alpha and jump (square) types;
-- the guard kinds before and after each row and before each row beside those of the blocks; and
-- trials of 2026 that use them. Their plots are made by the program's producers when the design
-- page opens (an alpha design by the wizard), so every stored plot is a producer's.

-- Guard kinds: guard code 3 (before and after each row) and 4 (before each row).
INSERT INTO reg_norm_other (norm, lsnnr, lsnbet, vaernnr) VALUES
    ('34', '340003', 'Værn før og efter hver række', 3),
    ('34', '340004', 'Værn før hver række', 4);
INSERT INTO reg_norm_text (norm, lsnnr, languageid, lsnbet) VALUES
    ('34', '340003', 'en', 'Guards before and after each row'), ('34', '340003', 'no', 'Vern før og etter hver rekke'),
    ('34', '340003', 'sv', 'Skydd före och efter varje rad'),
    ('34', '340004', 'en', 'Guards before each row'), ('34', '340004', 'no', 'Vern før hver rekke'),
    ('34', '340004', 'sv', 'Skydd före varje rad');

-- Design types: systematic (code 4), a Latinized alpha (code 1) and a strip plot (code 6).
INSERT INTO norm12_common (lsnnr, owner, parcford_kode, splitplot, latinized, raekker, maxf1, maxf2, maxf3, maxf4,
                           antfak, mingent, maxgent, fastrk, pcvldes, created, rettet) VALUES
    ('SYST', 'DK', 4, 'Nej', 'Nej', 1, 20, 0, 0, 0, 1, 2, 8, 'Nej', 'Ja', '2026-01-05T10:00:00.000',
     '2026-01-05T10:00:00.000'),
    ('ALPHAL', 'DK', 1, 'Nej', 'Ja', 1, 60, 0, 0, 0, 1, 2, 4, 'Nej', 'Ja', '2026-01-05T10:00:00.000',
     '2026-01-05T10:00:00.000'),
    ('STRIBE', 'DK', 6, 'Nej', 'Nej', 1, 10, 6, 0, 0, 2, 2, 4, 'Nej', 'Ja', '2026-01-05T10:00:00.000',
     '2026-01-05T10:00:00.000');
INSERT INTO norm12_language (norm12_common_id, languageid, lsnbet, parcford)
    SELECT c.id, l.languageid, l.lsnbet, l.parcford FROM norm12_common c JOIN (
        SELECT 'SYST' AS lsnnr, 'da' AS languageid, 'Systematisk forsøg' AS lsnbet, 'Systematisk' AS parcford
        UNION ALL SELECT 'SYST', 'en', 'Systematic trial', 'Systematic'
        UNION ALL SELECT 'SYST', 'no', 'Systematisk forsøk', 'Systematisk'
        UNION ALL SELECT 'SYST', 'sv', 'Systematiskt försök', 'Systematisk'
        UNION ALL SELECT 'ALPHAL', 'da', 'Latiniseret alpha design', 'Alpha design'
        UNION ALL SELECT 'ALPHAL', 'en', 'Latinized alpha design', 'Alpha design'
        UNION ALL SELECT 'ALPHAL', 'no', 'Latinisert alfadesign', 'Alfadesign'
        UNION ALL SELECT 'ALPHAL', 'sv', 'Latiniserad alfadesign', 'Alfadesign'
        UNION ALL SELECT 'STRIBE', 'da', 'Strimmelforsøg', 'Strip plot'
        UNION ALL SELECT 'STRIBE', 'en', 'Strip-plot trial', 'Strip plot'
        UNION ALL SELECT 'STRIBE', 'no', 'Stripeforsøk', 'Strip plot'
        UNION ALL SELECT 'STRIBE', 'sv', 'Strimmelförsök', 'Strip plot') l ON l.lsnnr = c.lsnnr;
INSERT INTO norm12_country (countryid, lsnnr) VALUES ('DK', 'SYST'), ('DK', 'ALPHAL'), ('DK', 'STRIBE');

-- Trials of the own unit, 2026, not approved, without plots yet:
--   9701 systematic, 8 levels, 4 replicates in 4 rows, guards before and after each row;
--   9702 systematic, 4 replicates in 8 rows: fewer replicates than rows locks levels and guards;
--   9703 Latinized alpha, 18 varieties in 3 replicates (the wizard and the design library);
--   9704 randomized blocks, 30 levels in 4 replicates: more than 100 plots, route numbers from 1001;
--   9705 square (jump), 4 levels, 4 replicates, 4 rows, guards before each row;
--   9706 strip plot, 3 x 2 levels in 2 replicates side by side (2 rows), guards before each row.
INSERT INTO kardex (id, Tvk_Nr, HOSTAAR, egetnr, PLANNR, LBNR, TITEL, forsvrt_id, forsoegsgruppe_id, ADRSNR, AFGRNR,
                    DESIGNOP, DES_GODK, FAKTOR1, FAKTOR2, grundoplOK, markbehOK, forsbehOK, klasnr, FORSNR, RAEKKER,
                    ANTGENT, parclgd, parcbrd, VAERN, plan_owner_tvk, design_owner) VALUES
    (9701, 11, '2026', 9701, '010292601', '001', 'Systematisk sortsforsøg', 1, 1, '0101', '2', 'Nej', 'Nej', 8, 0,
     'Ja', 'Nej', 'Nej', '160001', 'SYST', 4, 4, 10, 1.5, '340003', 11, '11'),
    (9702, 11, '2026', 9702, '010292601', '002', 'Systematisk forsøg i flere rækker end gentagelser', 1, 1, '0101',
     '2', 'Nej', 'Nej', 6, 0, 'Ja', 'Nej', 'Nej', '160001', 'SYST', 8, 4, 10, 1.5, '340004', 11, '11'),
    (9703, 11, '2026', 9703, '010292601', '003', 'Sorter af vårbyg, latiniseret alpha design', 1, 1, '0101', '2',
     'Nej', 'Nej', 18, 0, 'Ja', 'Nej', 'Nej', '160001', 'ALPHAL', 3, 3, 10, 1.5, '340001', 11, '11'),
    (9704, 11, '2026', 9704, '010292601', '004', 'Stort sortsforsøg med rutenumre fra 1001', 1, 1, '0101', '2',
     'Nej', 'Nej', 30, 0, 'Ja', 'Nej', 'Nej', '160001', 'BLOK', 4, 4, 10, 1.5, '340003', 11, '11'),
    (9705, 11, '2026', 9705, '010292601', '005', 'Springerforsøg med fire led', 1, 1, '0101', '2', 'Nej', 'Nej', 4,
     0, 'Ja', 'Nej', 'Nej', '160001', 'KVAD', 4, 4, 10, 1.5, '340004', 11, '11'),
    (9706, 11, '2026', 9706, '010292601', '006', 'Strimmelforsøg med kvælstof og jordbehandling', 1, 1, '0101', '2',
     'Nej', 'Nej', 3, 2, 'Ja', 'Nej', 'Nej', '160001', 'STRIBE', 2, 2, 10, 1.5, '340004', 11, '11');
INSERT INTO fakbet (kardex_id, FAKNR, FAKBET, STATUS) VALUES
    (9701, 1, 'Sort', 'A'), (9702, 1, 'Sort', 'A'), (9703, 1, 'Sort', 'A'), (9704, 1, 'Sort', 'A'),
    (9705, 1, 'Behandling', 'A'), (9706, 1, 'Kvælstof', 'A'), (9706, 2, 'Jordbehandling', 'A');

-- A plan whose design has guards before and after each row, for the preview as a reader sees it.
UPDATE planid SET vaern = '340003' WHERE id = (SELECT min(id) FROM planid WHERE FORSNR = 'BLOK');
