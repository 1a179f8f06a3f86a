-- Trial 2: a plot parameter whose outliers a national user marks while its values are still
-- being typed (a plot is still empty, so a value typed does not approve it).
INSERT INTO maalparm (id, kardex_id, maaltid_id, NIVEAU, LSNNR, DATO, UDFOERT, STADIUM, MAALFLAD, MP_OK, MP_STATUS,
                      MAAL_OPR, HT_STATUS, BeregnTypeId, DefaultBeregnTypeId, ExBeregnTypeDisplayText) VALUES
    (90, 2, 2, 'Parcel', '078001', '2025-08-05T00:00:00.000', 'Ja', '89', NULL, 'Nej', 1, 'C', 0, 2, 1, '(median)');
INSERT INTO parcmaal (maalparm_id, INTNR, VAERDI, outlayer, UdenVaernNr)
    WITH RECURSIVE g(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM g WHERE i < 32)
    SELECT 90, i, CASE WHEN i = 4 THEN NULL ELSE 14 + i % 6 END, CASE WHEN i = 5 THEN 1 ELSE 0 END, i FROM g;
