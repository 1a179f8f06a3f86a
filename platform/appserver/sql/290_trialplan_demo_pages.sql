-- Plan 010112601 shows rows on every page: its eight nitrogen levels with their
-- times, doses and a specification, and a change note.
INSERT INTO ledtxtp (planid_id, FAKNR, LEDNR)
    SELECT 1, 1, n FROM (SELECT 1 AS n UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 UNION ALL SELECT 5
                         UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL SELECT 8);
INSERT INTO forsbehp (ledtxtp_id, BEH_NR, STADIUM1, STADIUM2, behtidnr)
    SELECT id, 1, '30', '31', '130001' FROM ledtxtp WHERE planid_id = 1 AND FAKNR = 1 AND LEDNR > 1;
INSERT INTO forsbehp (ledtxtp_id, BEH_NR, STADIUM1, STADIUM2, behtidnr)
    SELECT id, 2, '37', '39', '130002' FROM ledtxtp WHERE planid_id = 1 AND FAKNR = 1 AND LEDNR > 4;
-- Level 1 is untreated; from level 2 the first dose rises by 30 kg N per level.
INSERT INTO forsdosp (forsbehp_id, LSNNR, MGD)
    SELECT b.id, '030001', 30 * (l.LEDNR - 1) FROM forsbehp b JOIN ledtxtp l ON l.id = b.ledtxtp_id
    WHERE l.planid_id = 1 AND b.BEH_NR = 1;
INSERT INTO forsdosp (forsbehp_id, LSNNR, MGD)
    SELECT b.id, '030002', 40 FROM forsbehp b JOIN ledtxtp l ON l.id = b.ledtxtp_id
    WHERE l.planid_id = 1 AND b.BEH_NR = 2;
INSERT INTO sekmidp (forsdosp_id, LSNNR, MGD, GPROVNR)
    SELECT d.id, '050002', 1, NULL FROM forsdosp d JOIN forsbehp b ON b.id = d.forsbehp_id
    JOIN ledtxtp l ON l.id = b.ledtxtp_id WHERE l.planid_id = 1 AND l.LEDNR = 8 AND b.BEH_NR = 2;

INSERT INTO planret (planid_id, publiceres, aendring, RETTET, kvalitetsfejl) VALUES
    (1, 'Nej', 'Kvælstoftrin tilpasset', '2026-02-10T14:30:00.000', 'Nej');
INSERT INTO planret_language (planret_id, aendring, languageid)
    SELECT (SELECT max(id) FROM planret), t.aendring, t.languageid FROM (
        SELECT 'Kvælstoftrin tilpasset' AS aendring, 'da' AS languageid
        UNION ALL SELECT 'Nitrogen levels adjusted', 'en'
        UNION ALL SELECT 'Nitrogentrinn tilpasset', 'no'
        UNION ALL SELECT 'Kvävesteg anpassade', 'sv') t
    WHERE t.languageid IN (SELECT languageid FROM languages);
