-- The plans' measurement times and parameters: the fraction of a measurement
-- parameter (a sample's analyses are offered by it), the samples of group 9 with
-- analyses to choose from, and demo plans whose measurement page shows every case:
-- times with stages, dates and descriptions, parameters at every level, a sample
-- with analyses, excluded treatments and replicates, and a plan with a third factor
-- but no second.

ALTER TABLE reg_norm ADD COLUMN fraktion TEXT DEFAULT '';
-- (The parameters themselves are norm 07's, 301_normeditor_demo.sql.)

-- A plan whose treatments cross factors 1 and 3 (fungicide x timing) without a factor 2.
INSERT INTO planid (id, tvk_nr, fagomr, PLANNR, HOSTAAR, AFGRNR, FORSNR, ANTGENT, RAEKKER, F1, F2, F3, F4, UDFAAR,
                    DATO_OPR, PARCMIN, HPARCEL, countryid, offentlig, SORTINFO, INETBEST, NETTOMU, INETKEMI, INETGDN)
    SELECT 60, tvk_nr, fagomr, '030112603', HOSTAAR, AFGRNR, FORSNR, 3, RAEKKER, 3, 0, 2, 0, 1, DATO_OPR, PARCMIN,
           HPARCEL, countryid, offentlig, SORTINFO, INETBEST, NETTOMU, INETKEMI, INETGDN FROM planid WHERE id = 6;
INSERT INTO planid_language (planid_id, languageid, TITEL, BESTTXT) VALUES
    (60, 'da', 'Svampemidler og tidspunkter i vinterhvede', ''),
    (60, 'en', 'Fungicides and timings in winter wheat', ''),
    (60, 'no', 'Soppmidler og tidspunkter i høsthvete', ''),
    (60, 'sv', 'Svampmedel och tidpunkter i höstvete', '');

-- Plan 1 (varieties, eight treatments, four replicates): numbered times, texts in every language.
UPDATE maaltidp SET MAALTID = 'P01', STADIUM2 = '59', DATO1 = '2026-05-10' WHERE id = 1;
UPDATE maaltidp SET MAALTID = 'P02', DATO1 = '2026-08-20' WHERE id = 2;
INSERT INTO maaltidp_language (maaltidp_id, languageid, suptxt1) VALUES
    (1, 'no', 'Ved strekning'), (1, 'sv', 'Vid sträckning'),
    (2, 'da', ''), (2, 'en', ''), (2, 'no', ''), (2, 'sv', '');
INSERT INTO maalparmp_language (maalparmp_id, languageid, supmaal1) VALUES
    (1, 'no', ''), (1, 'sv', ''), (2, 'da', ''), (2, 'en', ''), (2, 'no', ''), (2, 'sv', '');
INSERT INTO maaltidp (id, planid_id, MAALTID, STADIUM1, STADIUM2, DATO1, mtbetnr) VALUES
    (102, 2, 'P01', '30', NULL, NULL, '130004'),
    (103, 2, 'P02', NULL, NULL, NULL, '130002'),
    (104, 5, 'P01', '59', NULL, '2026-06-15', NULL),
    (105, 5, 'P02', NULL, NULL, NULL, '130002'),
    (106, 60, 'P01', NULL, NULL, NULL, '130002');
INSERT INTO maaltidp_language (maaltidp_id, languageid, suptxt1)
    SELECT m.id, l.languageid, CASE WHEN m.id = 104 THEN
        CASE l.languageid WHEN 'da' THEN 'Ved skridning' WHEN 'en' THEN 'At heading' WHEN 'no' THEN 'Ved skyting'
        ELSE 'Vid axgång' END ELSE '' END
    FROM maaltidp m, languages l WHERE m.id BETWEEN 102 AND 106;
INSERT INTO maalparmp (id, maaltidp_id, NIVEAU, LSNNR) VALUES
    (101, 2, 'Parcel', '079001'), (102, 2, 'Parcel', '075001'), (103, 1, 'Forsøg', '071002'),
    (104, 1, 'Led', '071001'), (105, 2, 'Forsøg', '079002'),
    (106, 102, 'Parcel', '071001'), (107, 103, 'Parcel', '075001'), (108, 103, 'Parcel', '079001'),
    (109, 104, 'Led', '071001'), (110, 105, 'Parcel', '075001'), (111, 105, 'Parcel', '079001'),
    (112, 106, 'Led', '071001'), (113, 106, 'Parcel', '075001');
INSERT INTO maalparmp_language (maalparmp_id, languageid, supmaal1)
    SELECT p.id, l.languageid, CASE WHEN p.id = 101 THEN
        CASE l.languageid WHEN 'da' THEN '1 kg pr. led' WHEN 'en' THEN '1 kg per treatment' WHEN 'no' THEN '1 kg per ledd'
        ELSE '1 kg per led' END ELSE '' END
    FROM maalparmp p, languages l WHERE p.id BETWEEN 101 AND 113;
INSERT INTO analyserp (maalparmp_id, LSNNR) VALUES (101, '076004'), (101, '076001'), (105, '077101'),
    (111, '076004');
-- Plan 5 has factor 1 of three levels and factor 2 of two: B2 and B3 are not assessed.
INSERT INTO ledfrap (maalparmp_id, LF1, LF2, LF3, LF4) VALUES (109, 2, 2, 0, 0), (109, 3, 2, 0, 0),
    (112, 1, 0, 2, 0), (104, 8, 0, 0, 0);
INSERT INTO gentagelsefrap (maalparmp_id, GENT) VALUES (102, 4), (110, 1);
