-- Demo measurements of the register's measurement page: times with their origin
-- letter and number, parameters at trial, treatment and plot level in every
-- state (created, activated, not carried out, approved), values, an outlier and
-- plots and treatments not to be measured. The plots are those the field design
-- gives these trials (numbers 1 to 32 in trial 2, 1 to 18 in trial 7).

-- Measurement times read "origin letter + number"; the weekly plan follows.
UPDATE maaltid SET MAALTID = 'P01' WHERE id = 1;
UPDATE maaltid SET MAALTID = 'C02' WHERE id = 2;
UPDATE maaltid SET MAALTID = 'C01' WHERE id = 3;
UPDATE maaltid SET MAALTID = 'P01' WHERE id = 4;
UPDATE aktivitet SET Maaltid = 'C02' WHERE kardex_id = 2 AND Maaltid = '2';

-- Level texts and origin letters the tree shows.
INSERT INTO norm_diverse_tekster (lsnnr, text_group, rettet) VALUES
    ('Forsøg', 'niveau', '2026-01-05T08:00:00.000'), ('Led', 'niveau', '2026-01-05T08:00:00.000'),
    ('Parcel', 'niveau', '2026-01-05T08:00:00.000'),
    ('C', 'Maaltid oprindelse', '2026-01-05T08:00:00.000'), ('E', 'Maaltid oprindelse', '2026-01-05T08:00:00.000'),
    ('P', 'Maaltid oprindelse', '2026-01-05T08:00:00.000');
INSERT INTO norm_diverse_tekster_text (lsnnr, languageid, lsnbet) VALUES
    ('Forsøg', 'da', 'Forsøg'), ('Forsøg', 'en', 'Trial'), ('Forsøg', 'no', 'Forsøk'), ('Forsøg', 'sv', 'Försök'),
    ('Led', 'da', 'Led'), ('Led', 'en', 'Treatment'), ('Led', 'no', 'Ledd'), ('Led', 'sv', 'Led'),
    ('Parcel', 'da', 'Parcel'), ('Parcel', 'en', 'Plot'), ('Parcel', 'no', 'Rute'), ('Parcel', 'sv', 'Ruta'),
    ('C', 'da', 'C'), ('C', 'en', 'C'), ('C', 'no', 'C'), ('C', 'sv', 'C'),
    ('E', 'da', 'E'), ('E', 'en', 'E'), ('E', 'no', 'E'), ('E', 'sv', 'E'),
    ('P', 'da', 'P'), ('P', 'en', 'P'), ('P', 'no', 'P'), ('P', 'sv', 'P');

-- Trial 2: the treatment and trial parameters are activated with their values.
UPDATE maalparm SET NIVEAU = 'Parcel', BeregnTypeId = 1, DefaultBeregnTypeId = 1 WHERE id = 1;
UPDATE maalparm SET NIVEAU = 'Led', UDFOERT = 'Ja', MP_STATUS = 1, DATO = '2025-07-10T00:00:00.000', STADIUM = '59',
    BeregnTypeId = 1, DefaultBeregnTypeId = 1 WHERE id = 2;
UPDATE maalparm SET NIVEAU = 'Forsøg', UDFOERT = 'Ja', MP_STATUS = 1, DATO = '2025-06-20T00:00:00.000',
    BeregnTypeId = 1, DefaultBeregnTypeId = 1 WHERE id = 3;
UPDATE maalparm SET NIVEAU = 'Parcel' WHERE id IN (4, 5);
INSERT INTO ledmaal (maalparm_id, VAERDI, LF1, LF2, LF3, LF4)
    SELECT 2, NULL, n, 0, 0, 0 FROM (SELECT 3 AS n UNION ALL SELECT 4 UNION ALL SELECT 5 UNION ALL SELECT 6
        UNION ALL SELECT 7 UNION ALL SELECT 8);

-- Trial 2, a third time: two plot parameters with values (one outlier, one plot not to be measured),
-- one only created, one trial parameter not carried out.
INSERT INTO maaltid (id, kardex_id, MAALTID, stadium1, stadium2, dato1, mtbetnr, MAAL_OPR) VALUES
    (10, 2, 'C03', '59', '89', '2025-07-01T00:00:00.000', NULL, 'C');
INSERT INTO maalparm (id, kardex_id, maaltid_id, NIVEAU, LSNNR, DATO, UDFOERT, STADIUM, MAALFLAD, MP_OK, MP_STATUS,
                      MAAL_OPR, HT_STATUS, BeregnTypeId, DefaultBeregnTypeId, ExBeregnTypeDisplayText) VALUES
    (10, 2, 10, 'Parcel', '076004', '2025-07-15T00:00:00.000', 'Ja', '75', NULL, 'Nej', 1, 'C', 0, 2, 1, '(median)'),
    (11, 2, 10, 'Parcel', '078001', '2025-07-15T00:00:00.000', 'Ja', '75', NULL, 'Nej', 1, 'C', 0, 1, 1, NULL),
    (12, 2, 10, 'Parcel', '071001', NULL, 'Ja', '', NULL, 'Nej', 0, 'C', 0, 1, 1, NULL),
    (13, 2, 10, 'Forsøg', '075001', NULL, 'Nej', '', NULL, 'Ja', 4, 'C', 0, 1, 1, NULL);
INSERT INTO parcmaal (maalparm_id, INTNR, VAERDI, outlayer, UdenVaernNr)
    WITH RECURSIVE g(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM g WHERE i < 32)
    SELECT 10, i, round(10 + (i * 13) % 30 / 10.0, 1), CASE WHEN i = 5 THEN 1 ELSE 0 END, i FROM g;
-- The temperatures come from the plots in another order, some still empty.
INSERT INTO parcmaal (maalparm_id, INTNR, VAERDI, outlayer, UdenVaernNr)
    WITH RECURSIVE g(i) AS (SELECT 32 UNION ALL SELECT i - 1 FROM g WHERE i > 1)
    SELECT 11, i, CASE WHEN i % 4 = 0 THEN NULL ELSE 14 + i % 6 END, 0, i FROM g;
INSERT INTO ledfra_parcmaal (maalparm_id, intnr) VALUES (10, 7), (11, 7);

-- Trial 8 (unit 12): its planned time gets a treatment parameter with values.
INSERT INTO maalparm (id, kardex_id, maaltid_id, NIVEAU, LSNNR, DATO, UDFOERT, STADIUM, MAALFLAD, MP_OK, MP_STATUS,
                      MAAL_OPR, HT_STATUS, BeregnTypeId, DefaultBeregnTypeId) VALUES
    (14, 8, 4, 'Led', '076004', '2025-07-02T00:00:00.000', 'Ja', '69', NULL, 'Nej', 1, 'P', 0, 1, 1);
INSERT INTO ledmaal (maalparm_id, VAERDI, LF1, LF2, LF3, LF4)
    SELECT 14, 11 + n / 2.0, n, 0, 0, 0 FROM (SELECT 1 AS n UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4
        UNION ALL SELECT 5 UNION ALL SELECT 6);

-- Trial 7 (2024, read only): an approved harvest.
INSERT INTO maaltid (id, kardex_id, MAALTID, stadium1, stadium2, dato1, mtbetnr, MAAL_OPR) VALUES
    (11, 7, 'P01', '89', '', NULL, '130002', 'P');
INSERT INTO maalparm (id, kardex_id, maaltid_id, NIVEAU, LSNNR, DATO, UDFOERT, STADIUM, MAALFLAD, MP_OK, MP_STATUS,
                      MAAL_OPR, HT_STATUS, BeregnTypeId, DefaultBeregnTypeId) VALUES
    (15, 7, 11, 'Parcel', '075001', '2024-08-10T00:00:00.000', 'Ja', '89', 15, 'Ja', 1, 'P', 0, 1, 1);
INSERT INTO parcmaal (maalparm_id, INTNR, VAERDI, outlayer, UdenVaernNr)
    WITH RECURSIVE g(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM g WHERE i < 18)
    SELECT 15, i, 60 + (i * 11) % 20, 0, i FROM g;
