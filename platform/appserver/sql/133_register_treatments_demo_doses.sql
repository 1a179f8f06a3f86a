-- Trial 2: the first time of level 3 is a tank mix, two doses, the second with two
-- specifications, so the treatment grid shows a time over several rows (the arrow keys
-- of the time columns go from time to time, those of the dose columns from dose to dose).
INSERT INTO forsdos (kardex_id, forsbeh_id, lsnnr, mgd) VALUES (2, 205, '050001', 1.0);
INSERT INTO sekmid (kardex_id, forsdos_id, lsnnr, mgd)
    SELECT 2, id, '050004', 0.2 FROM forsdos WHERE forsbeh_id = 205 AND lsnnr = '050001';
INSERT INTO sekmid (kardex_id, forsdos_id, lsnnr, mgd)
    SELECT 2, id, '060002', 0.5 FROM forsdos WHERE forsbeh_id = 205 AND lsnnr = '050001';
