-- Demo items of the norm tables: texts in Danish, English, Norwegian and Swedish; most
-- items active in Denmark, some owned by Norway or Sweden, some not active in Denmark.

INSERT INTO norm01_crops (progrbet, languageid, crop_name) VALUES
    ('Vinterhvede', 'da', 'Vinterhvede'),
    ('Vinterhvede', 'en', 'Winter wheat'),
    ('Vinterhvede', 'no', 'Høsthvete'),
    ('Vinterhvede', 'sv', 'Höstvete'),
    ('Vårbyg', 'da', 'Vårbyg'),
    ('Vårbyg', 'en', 'Spring barley'),
    ('Vårbyg', 'no', 'Vårbygg'),
    ('Vårbyg', 'sv', 'Vårkorn'),
    ('Roer', 'da', 'Roer'),
    ('Roer', 'en', 'Beet'),
    ('Roer', 'no', 'Beter'),
    ('Roer', 'sv', 'Betor');
INSERT INTO norm01_groups (grp, languageid, group_name) VALUES
    (1, 'da', 'Korn'),
    (1, 'en', 'Cereals'),
    (1, 'no', 'Korn'),
    (1, 'sv', 'Spannmål'),
    (2, 'da', 'Rodfrugter'),
    (2, 'en', 'Root crops'),
    (2, 'no', 'Rotvekster'),
    (2, 'sv', 'Rotfrukter');
INSERT INTO norm03_groups (grp, languageid, group_name) VALUES
    (1, 'da', 'NPK-gødninger'),
    (1, 'en', 'NPK fertilisers'),
    (1, 'no', 'NPK-gjødsel'),
    (1, 'sv', 'NPK-gödsel'),
    (2, 'da', 'Kvælstofgødninger'),
    (2, 'en', 'Nitrogen fertilisers'),
    (2, 'no', 'Nitrogengjødsel'),
    (2, 'sv', 'Kvävegödsel');
INSERT INTO norm05_groups (grp, languageid, group_name) VALUES
    (1, 'da', 'Herbicider'),
    (1, 'en', 'Herbicides'),
    (1, 'no', 'Herbicider'),
    (1, 'sv', 'Herbicider'),
    (2, 'da', 'Fungicider'),
    (2, 'en', 'Fungicides'),
    (2, 'no', 'Fungicider'),
    (2, 'sv', 'Fungicider'),
    (3, 'da', 'Insekticider'),
    (3, 'en', 'Insecticides'),
    (3, 'no', 'Insekticider'),
    (3, 'sv', 'Insekticider');
INSERT INTO norm06_groups (grp, languageid, group_name) VALUES
    (1, 'da', 'Jordbearbejdning'),
    (1, 'en', 'Tillage'),
    (1, 'no', 'Jordarbeiding'),
    (1, 'sv', 'Jordbearbetning'),
    (2, 'da', 'Såmaskiner'),
    (2, 'en', 'Drills'),
    (2, 'no', 'Såmaskiner'),
    (2, 'sv', 'Såmaskiner');
-- The groups of the measurement parameters are the pickers' tabs; a parameter's number
-- carries its group as its third digit.
INSERT INTO norm07_groups (grp, languageid, group_name) VALUES
    (1, 'da', 'Afgrødebedømmelse'),
    (1, 'en', 'Crop assessment'),
    (1, 'no', 'Plantebedømmelse'),
    (1, 'sv', 'Grödbedömning'),
    (2, 'da', 'Ukrudt'),
    (2, 'en', 'Weeds'),
    (2, 'no', 'Ugras'),
    (2, 'sv', 'Ogräs'),
    (3, 'da', 'Skadedyr'),
    (3, 'en', 'Pests'),
    (3, 'no', 'Skadedyr'),
    (3, 'sv', 'Skadedjur'),
    (4, 'da', 'Sygdomme'),
    (4, 'en', 'Diseases'),
    (4, 'no', 'Sykdommer'),
    (4, 'sv', 'Sjukdomar'),
    (5, 'da', 'Udbytte'),
    (5, 'en', 'Yield'),
    (5, 'no', 'Avling'),
    (5, 'sv', 'Skörd'),
    (6, 'da', 'Afgrødeanalyser'),
    (6, 'en', 'Crop analyses'),
    (6, 'no', 'Planteanalyser'),
    (6, 'sv', 'Grödanalyser'),
    (7, 'da', 'Jordanalyser'),
    (7, 'en', 'Soil analyses'),
    (7, 'no', 'Jordanalyser'),
    (7, 'sv', 'Jordanalyser'),
    (8, 'da', 'Andet/diverse'),
    (8, 'en', 'Other'),
    (8, 'no', 'Annet/diverse'),
    (8, 'sv', 'Övrigt'),
    (9, 'da', 'Jord-/afgrødeprøver'),
    (9, 'en', 'Soil/crop samples'),
    (9, 'no', 'Jord-/planteprøver'),
    (9, 'sv', 'Jord-/grödprover');
INSERT INTO norm07_levels (niveau, languageid, level_name) VALUES
    ('F', 'da', 'Forsøg'),
    ('F', 'en', 'Trial'),
    ('F', 'no', 'Forsøk'),
    ('F', 'sv', 'Försök'),
    ('P', 'da', 'Parcel'),
    ('P', 'en', 'Plot'),
    ('P', 'no', 'Rute'),
    ('P', 'sv', 'Ruta'),
    ('B', 'da', 'Behandling'),
    ('B', 'en', 'Treatment'),
    ('B', 'no', 'Behandling'),
    ('B', 'sv', 'Behandling');
INSERT INTO norm08_scale (scale_id, languageid, skala) VALUES
    (1, 'da', 'BBCH'),
    (1, 'en', 'BBCH'),
    (1, 'no', 'BBCH'),
    (1, 'sv', 'BBCH'),
    (2, 'da', 'Roer'),
    (2, 'en', 'Beet'),
    (2, 'no', 'Beter'),
    (2, 'sv', 'Betor');

INSERT INTO norm01_common (id, lsnnr, owner, grp, progrbet, vaegt, scale_id, latin, bayerkode, created, rettet) VALUES (1, '1', 'DK', 1, 'Vinterhvede', '1000', 1, 'Triticum aestivum', 'TRZAW', '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000');
INSERT INTO norm01_language (norm01_common_id, languageid, lsnbet, beskriv1) VALUES
    (1, 'da', 'Vinterhvede', 'Hvede'),
    (1, 'en', 'Winter wheat', 'Wheat'),
    (1, 'no', 'Høsthvete', 'Hvete'),
    (1, 'sv', 'Höstvete', 'Vete');
INSERT INTO norm01_country (countryid, lsnnr, normpct, feedcode) VALUES ('DK', '1', 15, '101');
INSERT INTO norm01_country (countryid, lsnnr, normpct) VALUES ('NO', '1', 15);
INSERT INTO norm01_country (countryid, lsnnr, feedcode) VALUES ('SE', '1', '6101');
INSERT INTO norm01_common (id, lsnnr, owner, grp, progrbet, vaegt, scale_id, latin, bayerkode, created, rettet) VALUES (2, '2', 'DK', 1, 'Vårbyg', '1000', 1, 'Hordeum vulgare', 'HORVS', '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000');
INSERT INTO norm01_language (norm01_common_id, languageid, lsnbet, beskriv1) VALUES
    (2, 'da', 'Vårbyg', 'Byg'),
    (2, 'en', 'Spring barley', 'Barley'),
    (2, 'no', 'Vårbygg', 'Bygg'),
    (2, 'sv', 'Vårkorn', 'Korn');
INSERT INTO norm01_country (countryid, lsnnr, normpct, feedcode) VALUES ('DK', '2', 15, '102');
INSERT INTO norm01_country (countryid, lsnnr, feedcode) VALUES ('NO', '2', '5102');
INSERT INTO norm01_country (countryid, lsnnr) VALUES ('SE', '2');
INSERT INTO norm01_common (id, lsnnr, owner, grp, progrbet, scale_id, latin, slutaar, created, rettet) VALUES (3, '3', 'DK', 2, 'Roer', 2, 'Beta vulgaris', 2020, '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000');
INSERT INTO norm01_language (norm01_common_id, languageid, lsnbet, beskriv1) VALUES
    (3, 'da', 'Foderroer', 'Roer'),
    (3, 'en', 'Fodder beet', 'Beet'),
    (3, 'no', 'Fôrbeter', 'Beter'),
    (3, 'sv', 'Foderbetor', 'Betor');
INSERT INTO norm01_country (countryid, lsnnr) VALUES ('DK', '3');
INSERT INTO norm01_common (id, lsnnr, owner, grp, progrbet, scale_id, latin, created, rettet) VALUES (4, '4', 'NO', 1, 'Vårbyg', 1, 'Avena sativa', '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000');
INSERT INTO norm01_language (norm01_common_id, languageid, lsnbet, beskriv1) VALUES
    (4, 'da', 'Havre', 'Havre'),
    (4, 'en', 'Oats', 'Oats'),
    (4, 'no', 'Havre', 'Havre'),
    (4, 'sv', 'Havre', 'Havre');
INSERT INTO norm01_country (countryid, lsnnr, normpct) VALUES ('NO', '4', 15);

INSERT INTO norm02_common (id, lsnnr, owner, progrbet, foradler, created, rettet) VALUES (1, '020001', 'DK', 'Vinterhvede', 'Sejet', '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000');
INSERT INTO norm02_language (norm02_common_id, languageid, lsnbet, sorttype, sorttyp2, tidl_hed, afstam) VALUES
    (1, 'da', 'Hereford', '', '', '', ''),
    (1, 'en', 'Hereford', '', '', '', ''),
    (1, 'no', 'Hereford', '', '', '', ''),
    (1, 'sv', 'Hereford', '', '', '', '');
INSERT INTO norm02_country (countryid, lsnnr, anmldnr, foradbet, afprov, sortslst) VALUES ('DK', '020001', 'H-101', 'Sejet', 'Ja', 'Ja');
INSERT INTO norm02_common (id, lsnnr, owner, progrbet, foradler, created, rettet) VALUES (2, '020002', 'DK', 'Vinterhvede', 'Nordic Seed', '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000');
INSERT INTO norm02_language (norm02_common_id, languageid, lsnbet, sorttype, sorttyp2, tidl_hed, afstam) VALUES
    (2, 'da', 'Sheriff', '', '', '', ''),
    (2, 'en', 'Sheriff', '', '', '', ''),
    (2, 'no', 'Sheriff', '', '', '', ''),
    (2, 'sv', 'Sheriff', '', '', '', '');
INSERT INTO norm02_country (countryid, lsnnr, anmldnr) VALUES ('DK', '020002', 'H-102');
INSERT INTO norm02_country (countryid, lsnnr, anmldnr) VALUES ('SE', '020002', 'S-77');
INSERT INTO norm02_common (id, lsnnr, owner, progrbet, foradler, created, rettet) VALUES (3, '020003', 'DK', 'Vårbyg', 'Sejet', '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000');
INSERT INTO norm02_language (norm02_common_id, languageid, lsnbet, sorttype, sorttyp2, tidl_hed, afstam) VALUES
    (3, 'da', 'Laureate', '', '', '', ''),
    (3, 'en', 'Laureate', '', '', '', ''),
    (3, 'no', 'Laureate', '', '', '', ''),
    (3, 'sv', 'Laureate', '', '', '', '');
INSERT INTO norm02_country (countryid, lsnnr) VALUES ('DK', '020003');
INSERT INTO norm02_country (countryid, lsnnr) VALUES ('NO', '020003');
INSERT INTO norm02_common (id, lsnnr, owner, progrbet, foradler, created, rettet) VALUES (4, '020004', 'SE', 'Vårbyg', 'Lantmännen', '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000');
INSERT INTO norm02_language (norm02_common_id, languageid, lsnbet, sorttype, sorttyp2, tidl_hed, afstam) VALUES
    (4, 'da', 'Planet', '', '', '', ''),
    (4, 'en', 'Planet', '', '', '', ''),
    (4, 'no', 'Planet', '', '', '', ''),
    (4, 'sv', 'Planet', '', '', '', '');
INSERT INTO norm02_country (countryid, lsnnr) VALUES ('DK', '020004');
INSERT INTO norm02_country (countryid, lsnnr, anmldnr) VALUES ('SE', '020004', 'S-12');

INSERT INTO norm03_common (id, lsnnr, owner, grp, enhed, npct, ppct, kpct, created, rettet) VALUES (1, '030001', 'DK', 1, 'kg', 21, 3, 10, '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000');
INSERT INTO norm03_language (norm03_common_id, languageid, lsnbet, beskriv1) VALUES
    (1, 'da', 'NPK 21-3-10', 'Yara'),
    (1, 'en', 'NPK 21-3-10', 'Yara'),
    (1, 'no', 'NPK 21-3-10', 'Yara'),
    (1, 'sv', 'NPK 21-3-10', 'Yara');
INSERT INTO norm03_country (countryid, lsnnr, firma) VALUES ('DK', '030001', 'Yara');
INSERT INTO norm03_common (id, lsnnr, owner, grp, enhed, npct, created, rettet) VALUES (2, '030002', 'DK', 2, 'kg', 27, '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000');
INSERT INTO norm03_language (norm03_common_id, languageid, lsnbet, beskriv1) VALUES
    (2, 'da', 'Kalkammonsalpeter', 'KAS'),
    (2, 'en', 'Calcium ammonium nitrate', 'CAN'),
    (2, 'no', 'Kalkammonsalpeter', 'KAS'),
    (2, 'sv', 'Kalkammonsalpeter', 'KAS');
INSERT INTO norm03_country (countryid, lsnnr, firma) VALUES ('DK', '030002', 'Yara');
INSERT INTO norm03_country (countryid, lsnnr, firma) VALUES ('NO', '030002', 'Yara Norge');
INSERT INTO norm03_common (id, lsnnr, owner, grp, enhed, npct, ppct, kpct, created, rettet) VALUES (3, '030003', 'NO', 1, 'kg', 22, 2, 12, '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000');
INSERT INTO norm03_language (norm03_common_id, languageid, lsnbet, beskriv1) VALUES
    (3, 'da', 'Fullgjødsel 22-2-12', ''),
    (3, 'en', 'Compound 22-2-12', ''),
    (3, 'no', 'Fullgjødsel 22-2-12', ''),
    (3, 'sv', 'Fullgödsel 22-2-12', '');
INSERT INTO norm03_country (countryid, lsnnr, firma) VALUES ('NO', '030003', 'Yara Norge');

INSERT INTO norm04_common (id, lsnnr, owner, enhed, nkgt, pkgt, kkgt, created, rettet) VALUES (1, '040001', 'DK', 't', 5.2, 1.1, 2.6, '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000');
INSERT INTO norm04_language (norm04_common_id, languageid, lsnbet) VALUES
    (1, 'da', 'Gylle, svin'),
    (1, 'en', 'Pig slurry'),
    (1, 'no', 'Blautgjødsel, gris'),
    (1, 'sv', 'Flytgödsel, svin');
INSERT INTO norm04_country (countryid, lsnnr) VALUES ('DK', '040001');
INSERT INTO norm04_common (id, lsnnr, owner, enhed, nkgt, created, rettet) VALUES (2, '040002', 'DK', 't', 6.0, '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000');
INSERT INTO norm04_language (norm04_common_id, languageid, lsnbet) VALUES
    (2, 'da', 'Fast staldgødning'),
    (2, 'en', 'Farmyard manure'),
    (2, 'no', 'Husdyrgjødsel'),
    (2, 'sv', 'Fastgödsel');
INSERT INTO norm04_country (countryid, lsnnr) VALUES ('DK', '040002');
INSERT INTO norm04_country (countryid, lsnnr) VALUES ('SE', '040002');
INSERT INTO norm04_common (id, lsnnr, owner, enhed, nkgt, created, rettet) VALUES (3, '040003', 'SE', 't', 3.4, '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000');
INSERT INTO norm04_language (norm04_common_id, languageid, lsnbet) VALUES
    (3, 'da', 'Gylle, kvæg'),
    (3, 'en', 'Cattle slurry'),
    (3, 'no', 'Blautgjødsel, storfe'),
    (3, 'sv', 'Flytgödsel, nöt');
INSERT INTO norm04_country (countryid, lsnnr) VALUES ('SE', '040003');

INSERT INTO norm05_common (id, lsnnr, owner, grp, enhed, enhed_1000, firma, basismiddel, created, rettet) VALUES (1, '050001', 'DK', 1, 'l', 'l/ha', 'Bayer', 0, '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000');
INSERT INTO norm05_language (norm05_common_id, languageid, lsnbet) VALUES
    (1, 'da', 'Roundup'),
    (1, 'en', 'Roundup'),
    (1, 'no', 'Roundup'),
    (1, 'sv', 'Roundup');
INSERT INTO norm05_country (countryid, lsnnr, productid, pris) VALUES ('DK', '050001', 'DK-123', 95.5);
INSERT INTO norm05_common (id, lsnnr, owner, grp, enhed, enhed_1000, firma, basismiddel, created, rettet) VALUES (2, '050002', 'DK', 2, 'l', 'l/ha', 'Syngenta', 0, '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000');
INSERT INTO norm05_language (norm05_common_id, languageid, lsnbet) VALUES
    (2, 'da', 'Tilt 250 EC'),
    (2, 'en', 'Tilt 250 EC'),
    (2, 'no', 'Tilt 250 EC'),
    (2, 'sv', 'Tilt 250 EC');
INSERT INTO norm05_country (countryid, lsnnr, productid, pris) VALUES ('DK', '050002', 'DK-456', 310.0);
INSERT INTO norm05_country (countryid, lsnnr, productid, pris) VALUES ('SE', '050002', 'SE-9', 330.0);
INSERT INTO norm05_common (id, lsnnr, owner, grp, enhed, firma, basismiddel, created, rettet) VALUES (3, '050003', 'DK', 3, 'l', 'Bayer', 1, '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000');
INSERT INTO norm05_language (norm05_common_id, languageid, lsnbet) VALUES
    (3, 'da', 'Karate'),
    (3, 'en', 'Karate'),
    (3, 'no', 'Karate'),
    (3, 'sv', 'Karate');
INSERT INTO norm05_country (countryid, lsnnr, productid) VALUES ('DK', '050003', 'DK-789');
INSERT INTO norm05_common (id, lsnnr, owner, grp, enhed, firma, basismiddel, created, rettet) VALUES (4, '050004', 'NO', 2, 'l', 'BASF', 0, '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000');
INSERT INTO norm05_language (norm05_common_id, languageid, lsnbet) VALUES
    (4, 'da', 'Proline'),
    (4, 'en', 'Proline'),
    (4, 'no', 'Proline'),
    (4, 'sv', 'Proline');
INSERT INTO norm05_country (countryid, lsnnr, productid, pris) VALUES ('NO', '050004', 'NO-31', 410.0);

INSERT INTO norm06_common (id, lsnnr, owner, grp, created, rettet) VALUES (1, '060001', 'DK', 1, '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000');
INSERT INTO norm06_language (norm06_common_id, languageid, lsnbet, beskriv1, enhed) VALUES
    (1, 'da', 'Harve', 'Tandharve', 'stk'),
    (1, 'en', 'Harrow', 'Tine harrow', 'pcs'),
    (1, 'no', 'Harv', 'Tindeharv', 'stk'),
    (1, 'sv', 'Harv', 'Pinnharv', 'st');
INSERT INTO norm06_country (countryid, lsnnr, firma) VALUES ('DK', '060001', 'Kverneland');
INSERT INTO norm06_common (id, lsnnr, owner, grp, created, rettet) VALUES (2, '060002', 'DK', 2, '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000');
INSERT INTO norm06_language (norm06_common_id, languageid, lsnbet, beskriv1, enhed) VALUES
    (2, 'da', 'Forsøgssåmaskine', 'Parcelsåmaskine', 'stk'),
    (2, 'en', 'Plot drill', 'Trial drill', 'pcs'),
    (2, 'no', 'Forsøkssåmaskin', 'Rutesåmaskin', 'stk'),
    (2, 'sv', 'Försökssåmaskin', 'Rutsåmaskin', 'st');
INSERT INTO norm06_country (countryid, lsnnr, firma) VALUES ('DK', '060002', 'Wintersteiger');
INSERT INTO norm06_country (countryid, lsnnr, firma) VALUES ('NO', '060002', 'Wintersteiger');
INSERT INTO norm06_common (id, lsnnr, owner, grp, created, rettet) VALUES (3, '060003', 'SE', 1, '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000');
INSERT INTO norm06_language (norm06_common_id, languageid, lsnbet, beskriv1, enhed) VALUES
    (3, 'da', 'Plov', 'Vendeplov', 'stk'),
    (3, 'en', 'Plough', 'Mouldboard plough', 'pcs'),
    (3, 'no', 'Plog', 'Vendeplog', 'stk'),
    (3, 'sv', 'Plog', 'Vändplog', 'st');
INSERT INTO norm06_country (countryid, lsnnr, firma) VALUES ('SE', '060003', 'Överum');

INSERT INTO norm07_common (id, lsnnr, owner, grp, niveau, beregn, stdflad, min, max, dec, sort, gana, brgntype, created, rettet) VALUES (1, '075001', 'DK', 5, 'P', 'Ja', 15, 0, 150, 1, 1, 'J', '1', '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000');
INSERT INTO norm07_language (norm07_common_id, languageid, lsnbet, beskriv1, beskriv2, beskriv3, beskriv4, beskriv5) VALUES
    (1, 'da', 'Kerneudbytte', 'Kerneudbytte, hkg/ha', 'hkg/ha', 'KU', '', ''),
    (1, 'en', 'Grain yield', 'Grain yield, hkg/ha', 'hkg/ha', 'GY', '', ''),
    (1, 'no', 'Kornavling', 'Kornavling, hkg/ha', 'hkg/ha', 'KA', '', ''),
    (1, 'sv', 'Kärnskörd', 'Kärnskörd, hkg/ha', 'hkg/ha', 'KS', '', '');
INSERT INTO norm07_country (countryid, lsnnr, labnr) VALUES ('DK', '075001', 'L1');
INSERT INTO norm07_country (countryid, lsnnr) VALUES ('NO', '075001');
INSERT INTO norm07_common (id, lsnnr, owner, grp, niveau, beregn, min, max, dec, sort, gana, fraktion, brgntype, created, rettet) VALUES (2, '076004', 'DK', 6, 'P', 'Ja', 0, 30, 1, 2, 'J', 'Kerne', '1', '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000');
INSERT INTO norm07_language (norm07_common_id, languageid, lsnbet, beskriv1, beskriv2, beskriv3, beskriv4, beskriv5) VALUES
    (2, 'da', 'Protein', 'Protein, pct. af ts', 'pct.', 'PR', '', ''),
    (2, 'en', 'Protein', 'Protein, pct. of DM', 'pct.', 'PR', '', ''),
    (2, 'no', 'Protein', 'Protein, pst. av ts', 'pst.', 'PR', '', ''),
    (2, 'sv', 'Protein', 'Protein, proc. av ts', 'proc.', 'PR', '', '');
INSERT INTO norm07_country (countryid, lsnnr, labnr) VALUES ('DK', '076004', 'L2');
INSERT INTO norm07_common (id, lsnnr, owner, grp, niveau, beregn, min, max, dec, sort, gana, formater, brgntype, created, rettet) VALUES (3, '071001', 'DK', 1, 'P', 'Ja', 0, 100, 0, 3, 'J', 'TIRNA', '1', '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000');
INSERT INTO norm07_language (norm07_common_id, languageid, lsnbet, beskriv1, beskriv2, beskriv3, beskriv4, beskriv5) VALUES
    (3, 'da', 'Lejesæd', 'Lejesæd, pct.', 'pct.', 'LS', '', ''),
    (3, 'en', 'Lodging', 'Lodging, pct.', 'pct.', 'LO', '', ''),
    (3, 'no', 'Legde', 'Legde, pst.', 'pst.', 'LE', '', ''),
    (3, 'sv', 'Liggsäd', 'Liggsäd, proc.', 'proc.', 'LI', '', '');
INSERT INTO norm07_country (countryid, lsnnr) VALUES ('DK', '071001');
INSERT INTO norm07_common (id, lsnnr, owner, grp, niveau, beregn, min, max, dec, sort, gana, formater, brgntype, created, rettet) VALUES (4, '071002', 'NO', 1, 'F', 'Nej', 0, 40000, 0, 4, 'N', 'DATO', '0', '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000');
INSERT INTO norm07_language (norm07_common_id, languageid, lsnbet, beskriv1, beskriv2, beskriv3, beskriv4, beskriv5) VALUES
    (4, 'da', 'Skridning', 'Skridningsdato', 'dato', 'SK', '', ''),
    (4, 'en', 'Heading', 'Heading date', 'date', 'HD', '', ''),
    (4, 'no', 'Skyting', 'Skytingsdato', 'dato', 'SK', '', ''),
    (4, 'sv', 'Axgång', 'Axgångsdatum', 'datum', 'AX', '', '');
INSERT INTO norm07_country (countryid, lsnnr) VALUES ('NO', '071002');
-- A temperature, the samples (group 9) and their analyses (groups 6 and 7), in every language.
INSERT INTO norm07_common (id, lsnnr, owner, grp, beregn, stdflad, min, max, dec, sort, gana, fraktion, formater, brgntype, created, rettet) VALUES
    (5, '078001', 'DK', 8, 'Ja', 0, -40, 50, 1, 5, 'N', '', '', '1', '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000'),
    (6, '079001', 'DK', 9, 'Nej', 0, 0, 0, 0, 6, 'N', 'Kerne', '', '0', '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000'),
    (7, '079002', 'DK', 9, 'Nej', 0, 0, 0, 0, 7, 'N', 'Jord', '', '0', '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000'),
    (8, '079003', 'DK', 9, 'Nej', 0, 0, 0, 0, 8, 'N', '', '', '0', '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000'),
    (9, '076001', 'DK', 6, 'Ja', 0, 0, 5, 2, 9, 'N', 'Kerne', '', '1', '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000'),
    (10, '076002', 'DK', 6, 'Ja', 0, 0, 2, 2, 10, 'N', 'Kerne', '', '1', '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000'),
    (11, '076003', 'DK', 6, 'Ja', 0, 0, 90, 1, 11, 'N', 'Kerne', '', '1', '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000'),
    (12, '077101', 'DK', 7, 'Ja', 0, 3, 9, 1, 12, 'N', 'Jord', '', '1', '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000'),
    (13, '077102', 'DK', 7, 'Ja', 0, 0, 20, 1, 13, 'N', 'Jord', '', '1', '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000'),
    (14, '077103', 'DK', 7, 'Ja', 0, 0, 30, 1, 14, 'N', 'Jord', '', '1', '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000');
INSERT INTO norm07_language (norm07_common_id, languageid, lsnbet, beskriv1) VALUES
    (5, 'da', 'Temperatur', 'Temperatur, gr. C'),
    (6, 'da', 'Kerneprøve', 'Kerneprøve til analyse'),
    (7, 'da', 'Jordprøve', 'Jordprøve, 0-25 cm'),
    (8, 'da', 'Planteprøve', 'Planteprøve, hele planter'),
    (9, 'da', 'N i kerne', 'Kvælstof i kerne, pct. af ts'),
    (10, 'da', 'P i kerne', 'Fosfor i kerne, pct. af ts'),
    (11, 'da', 'Stivelse', 'Stivelse i kerne, pct. af ts'),
    (12, 'da', 'Reaktionstal', 'Reaktionstal (Rt)'),
    (13, 'da', 'Fosfortal', 'Fosfortal (Pt)'),
    (14, 'da', 'Kalital', 'Kalital (Kt)'),
    (5, 'en', 'Temperature', 'Temperature, deg. C'),
    (6, 'en', 'Grain sample', 'Grain sample for analysis'),
    (7, 'en', 'Soil sample', 'Soil sample, 0-25 cm'),
    (8, 'en', 'Plant sample', 'Plant sample, whole plants'),
    (9, 'en', 'N in grain', 'Nitrogen in grain, pct. of DM'),
    (10, 'en', 'P in grain', 'Phosphorus in grain, pct. of DM'),
    (11, 'en', 'Starch', 'Starch in grain, pct. of DM'),
    (12, 'en', 'Reaction number', 'Reaction number (Rt)'),
    (13, 'en', 'Phosphorus number', 'Phosphorus number (Pt)'),
    (14, 'en', 'Potassium number', 'Potassium number (Kt)'),
    (5, 'no', 'Temperatur', 'Temperatur, gr. C'),
    (6, 'no', 'Kornprøve', 'Kornprøve til analyse'),
    (7, 'no', 'Jordprøve', 'Jordprøve, 0-25 cm'),
    (8, 'no', 'Planteprøve', 'Planteprøve, hele planter'),
    (9, 'no', 'N i korn', 'Nitrogen i korn, pst. av ts'),
    (10, 'no', 'P i korn', 'Fosfor i korn, pst. av ts'),
    (11, 'no', 'Stivelse', 'Stivelse i korn, pst. av ts'),
    (12, 'no', 'Reaksjonstall', 'Reaksjonstall (Rt)'),
    (13, 'no', 'Fosfortall', 'Fosfortall (Pt)'),
    (14, 'no', 'Kaliumtall', 'Kaliumtall (Kt)'),
    (5, 'sv', 'Temperatur', 'Temperatur, gr. C'),
    (6, 'sv', 'Kärnprov', 'Kärnprov för analys'),
    (7, 'sv', 'Jordprov', 'Jordprov, 0-25 cm'),
    (8, 'sv', 'Växtprov', 'Växtprov, hela plantor'),
    (9, 'sv', 'N i kärna', 'Kväve i kärna, proc. av ts'),
    (10, 'sv', 'P i kärna', 'Fosfor i kärna, proc. av ts'),
    (11, 'sv', 'Stärkelse', 'Stärkelse i kärna, proc. av ts'),
    (12, 'sv', 'Reaktionstal', 'Reaktionstal (Rt)'),
    (13, 'sv', 'Fosfortal', 'Fosfortal (Pt)'),
    (14, 'sv', 'Kaliumtal', 'Kaliumtal (Kt)');
INSERT INTO norm07_country (countryid, lsnnr)
    SELECT 'DK', lsnnr FROM norm07_common WHERE id BETWEEN 5 AND 14;

INSERT INTO norm08_common (id, lsnnr, owner, scale_id, stadium, created, rettet) VALUES (1, '080010', 'DK', 1, '10', '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000');
INSERT INTO norm08_language (norm08_common_id, languageid, lsnbet, decbet, bbch) VALUES
    (1, 'da', 'BBCH 10', 'Første blad', 'Første blad gennem koleoptilen'),
    (1, 'en', 'BBCH 10', 'First leaf', 'First leaf through coleoptile'),
    (1, 'no', 'BBCH 10', 'Første blad', 'Første blad gjennom koleoptilen'),
    (1, 'sv', 'BBCH 10', 'Första blad', 'Första bladet genom koleoptilen');
INSERT INTO norm08_country (countryid, lsnnr) VALUES ('DK', '080010');
INSERT INTO norm08_country (countryid, lsnnr) VALUES ('NO', '080010');
INSERT INTO norm08_country (countryid, lsnnr) VALUES ('SE', '080010');
INSERT INTO norm08_common (id, lsnnr, owner, scale_id, stadium, created, rettet) VALUES (2, '080030', 'DK', 1, '30', '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000');
INSERT INTO norm08_language (norm08_common_id, languageid, lsnbet, decbet, bbch) VALUES
    (2, 'da', 'BBCH 30', 'Strækning', 'Begyndende strækning'),
    (2, 'en', 'BBCH 30', 'Stem elongation', 'Beginning of stem elongation'),
    (2, 'no', 'BBCH 30', 'Strekning', 'Begynnende strekning'),
    (2, 'sv', 'BBCH 30', 'Sträckning', 'Början av sträckning');
INSERT INTO norm08_country (countryid, lsnnr) VALUES ('DK', '080030');
INSERT INTO norm08_common (id, lsnnr, owner, scale_id, stadium, created, rettet) VALUES (3, '080101', 'DK', 2, 'R1', '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000');
INSERT INTO norm08_language (norm08_common_id, languageid, lsnbet, decbet, bbch) VALUES
    (3, 'da', 'Roer 1', 'Kimblade', 'Kimbladene udfoldet'),
    (3, 'en', 'Beet 1', 'Cotyledons', 'Cotyledons unfolded'),
    (3, 'no', 'Beter 1', 'Frøblader', 'Frøbladene utfoldet'),
    (3, 'sv', 'Betor 1', 'Hjärtblad', 'Hjärtbladen utvecklade');
INSERT INTO norm08_country (countryid, lsnnr) VALUES ('DK', '080101');
INSERT INTO norm08_common (id, lsnnr, owner, scale_id, stadium, created, rettet) VALUES
    (4, '080059', 'DK', 1, '59', '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000'),
    (5, '080089', 'DK', 1, '89', '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000'),
    (6, '080199', 'DK', NULL, '', '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000');
INSERT INTO norm08_language (norm08_common_id, languageid, lsnbet, decbet, bbch) VALUES
    (4, 'da', 'BBCH 59', 'Skridning slut', 'Hele toppen/akset fremme'),
    (5, 'da', 'BBCH 89', 'Fuldmoden', 'Fuldmoden, kernen hård'),
    (6, 'da', 'blank', '', ''),
    (4, 'en', 'BBCH 59', 'End of heading', 'Inflorescence fully emerged'),
    (5, 'en', 'BBCH 89', 'Fully ripe', 'Fully ripe, grain hard'),
    (6, 'en', 'blank', '', ''),
    (4, 'no', 'BBCH 59', 'Skyting slutt', 'Hele toppen/akset ute'),
    (5, 'no', 'BBCH 89', 'Fullmoden', 'Fullmoden, kornet hardt'),
    (6, 'no', 'blank', '', ''),
    (4, 'sv', 'BBCH 59', 'Axgång slut', 'Hela axet/vippan framme'),
    (5, 'sv', 'BBCH 89', 'Fullmogen', 'Fullmogen, kärnan hård'),
    (6, 'sv', 'blank', '', '');
INSERT INTO norm08_country (countryid, lsnnr) VALUES ('DK', '080059'), ('DK', '080089'), ('DK', '080199');

INSERT INTO norm09_common (id, lsnnr, owner, created, rettet) VALUES (1, '090001', 'DK', '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000');
INSERT INTO norm09_language (norm09_common_id, languageid, lsnbet) VALUES
    (1, 'da', 'Sortsforsøg'),
    (1, 'en', 'Variety trials'),
    (1, 'no', 'Sortsforsøk'),
    (1, 'sv', 'Sortförsök');
INSERT INTO norm09_country (countryid, lsnnr) VALUES ('DK', '090001');
INSERT INTO norm09_country (countryid, lsnnr) VALUES ('NO', '090001');
INSERT INTO norm09_country (countryid, lsnnr) VALUES ('SE', '090001');
INSERT INTO norm09_common (id, lsnnr, owner, created, rettet) VALUES (2, '090002', 'DK', '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000');
INSERT INTO norm09_language (norm09_common_id, languageid, lsnbet) VALUES
    (2, 'da', 'Gødningsforsøg'),
    (2, 'en', 'Fertiliser trials'),
    (2, 'no', 'Gjødslingsforsøk'),
    (2, 'sv', 'Gödslingsförsök');
INSERT INTO norm09_country (countryid, lsnnr) VALUES ('DK', '090002');
INSERT INTO norm09_common (id, lsnnr, owner, created, rettet) VALUES (3, '090003', 'NO', '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000');
INSERT INTO norm09_language (norm09_common_id, languageid, lsnbet) VALUES
    (3, 'da', 'Plantebeskyttelse'),
    (3, 'en', 'Plant protection'),
    (3, 'no', 'Plantevern'),
    (3, 'sv', 'Växtskydd');
INSERT INTO norm09_country (countryid, lsnnr) VALUES ('NO', '090003');

INSERT INTO norm10_common (id, lsnnr, owner, created, rettet) VALUES (1, '100001', 'DK', '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000');
INSERT INTO norm10_language (norm10_common_id, languageid, lsnbet) VALUES
    (1, 'da', 'Landsforsøgene'),
    (1, 'en', 'National trials'),
    (1, 'no', 'Landsforsøkene'),
    (1, 'sv', 'Riksförsöken');
INSERT INTO norm10_country (countryid, lsnnr) VALUES ('DK', '100001');
INSERT INTO norm10_common (id, lsnnr, owner, created, rettet) VALUES (2, '100002', 'NO', '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000');
INSERT INTO norm10_language (norm10_common_id, languageid, lsnbet) VALUES
    (2, 'da', 'NIBIO'),
    (2, 'en', 'NIBIO'),
    (2, 'no', 'NIBIO'),
    (2, 'sv', 'NIBIO');
INSERT INTO norm10_country (countryid, lsnnr) VALUES ('NO', '100002');

INSERT INTO norm11_common (id, lsnnr, owner, created, rettet) VALUES (1, '110001', 'DK', '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000');
INSERT INTO norm11_language (norm11_common_id, languageid, lsnbet, afsnits_navn, tekst) VALUES
    (1, 'da', 'Formål', 'Formål', 'Forsøgets formål beskrives her.'),
    (1, 'en', 'Purpose', 'Purpose', 'The purpose of the trial.'),
    (1, 'no', 'Formål', 'Formål', 'Forsøkets formål.'),
    (1, 'sv', 'Syfte', 'Syfte', 'Försökets syfte.');
INSERT INTO norm11_country (countryid, lsnnr) VALUES ('DK', '110001');
INSERT INTO norm11_common (id, lsnnr, owner, created, rettet) VALUES (2, '110002', 'DK', '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000');
INSERT INTO norm11_language (norm11_common_id, languageid, lsnbet, afsnits_navn, tekst) VALUES
    (2, 'da', 'Gødskning', 'Gødskning', 'Gødskning efter normen.'),
    (2, 'en', 'Fertilising', 'Fertilising', 'Fertilise to the norm.'),
    (2, 'no', 'Gjødsling', 'Gjødsling', 'Gjødsling etter normen.'),
    (2, 'sv', 'Gödsling', 'Gödsling', 'Gödsling enligt normen.');
INSERT INTO norm11_country (countryid, lsnnr) VALUES ('DK', '110002');
INSERT INTO norm11_country (countryid, lsnnr) VALUES ('SE', '110002');

INSERT INTO norm12_common (id, lsnnr, owner, parcford_kode, splitplot, latinized, raekker, maxf1, maxf2, maxf3, maxf4, antfak, mingent, maxgent, fastrk, pcvldes, created, rettet) VALUES (1, 'BLOK', 'DK', 1, 'Nej', 'Nej', 1, 60, 1, 1, 1, 1, 2, 8, 'Nej', 'Ja', '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000');
INSERT INTO norm12_language (norm12_common_id, languageid, lsnbet, parcford) VALUES
    (1, 'da', 'Blokforsøg', 'Blok'),
    (1, 'en', 'Block design', 'Block'),
    (1, 'no', 'Blokkforsøk', 'Blokk'),
    (1, 'sv', 'Blockförsök', 'Block');
INSERT INTO norm12_country (countryid, lsnnr) VALUES ('DK', 'BLOK');
INSERT INTO norm12_country (countryid, lsnnr) VALUES ('NO', 'BLOK');
INSERT INTO norm12_country (countryid, lsnnr) VALUES ('SE', 'BLOK');
INSERT INTO norm12_common (id, lsnnr, owner, parcford_kode, splitplot, latinized, raekker, maxf1, maxf2, maxf3, maxf4, antfak, mingent, maxgent, fastrk, pcvldes, created, rettet) VALUES (2, 'SPLIT', 'DK', 2, 'Ja', 'Nej', 1, 20, 10, 1, 1, 2, 2, 6, 'Nej', 'Ja', '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000');
INSERT INTO norm12_language (norm12_common_id, languageid, lsnbet, parcford) VALUES
    (2, 'da', 'Split-plot', 'Split'),
    (2, 'en', 'Split plot', 'Split'),
    (2, 'no', 'Split-plot', 'Split'),
    (2, 'sv', 'Split-plot', 'Split');
INSERT INTO norm12_country (countryid, lsnnr) VALUES ('DK', 'SPLIT');
INSERT INTO norm12_common (id, lsnnr, owner, parcford_kode, splitplot, latinized, raekker, maxf1, maxf2, maxf3, maxf4, antfak, mingent, maxgent, fastrk, pcvldes, created, rettet) VALUES (3, 'KVAD', 'DK', 3, 'Nej', 'Ja', 0, 8, 1, 1, 1, 1, 4, 8, 'Ja', 'Nej', '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000');
INSERT INTO norm12_language (norm12_common_id, languageid, lsnbet, parcford) VALUES
    (3, 'da', 'Kvadratforsøg', 'Kvadrat'),
    (3, 'en', 'Latin square', 'Square'),
    (3, 'no', 'Kvadratforsøk', 'Kvadrat'),
    (3, 'sv', 'Kvadratförsök', 'Kvadrat');
INSERT INTO norm12_country (countryid, lsnnr) VALUES ('DK', 'KVAD');
INSERT INTO norm12_common (id, lsnnr, owner, parcford_kode, splitplot, latinized, raekker, maxf1, maxf2, maxf3, maxf4, antfak, mingent, maxgent, fastrk, pcvldes, created, rettet) VALUES (4, 'ALPHA', 'DK', 1, 'Nej', 'Ja', 1, 120, 1, 1, 1, 1, 2, 6, 'Nej', 'Ja', '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000');
INSERT INTO norm12_language (norm12_common_id, languageid, lsnbet, parcford) VALUES
    (4, 'da', 'Alpha-design', 'Alpha'),
    (4, 'en', 'Alpha design', 'Alpha'),
    (4, 'no', 'Alfa-design', 'Alfa'),
    (4, 'sv', 'Alfa-design', 'Alfa');
INSERT INTO norm12_country (countryid, lsnnr) VALUES ('DK', 'ALPHA');

INSERT INTO norm13_common (id, lsnnr, owner, created, rettet) VALUES (1, '130001', 'DK', '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000');
INSERT INTO norm13_language (norm13_common_id, languageid, lsnbet) VALUES
    (1, 'da', 'Før såning'),
    (1, 'en', 'Before sowing'),
    (1, 'no', 'Før såing'),
    (1, 'sv', 'Före sådd');
INSERT INTO norm13_country (countryid, lsnnr) VALUES ('DK', '130001');
INSERT INTO norm13_country (countryid, lsnnr) VALUES ('NO', '130001');
INSERT INTO norm13_country (countryid, lsnnr) VALUES ('SE', '130001');
INSERT INTO norm13_common (id, lsnnr, owner, created, rettet) VALUES (2, '130002', 'DK', '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000');
INSERT INTO norm13_language (norm13_common_id, languageid, lsnbet) VALUES
    (2, 'da', 'Ved høst'),
    (2, 'en', 'At harvest'),
    (2, 'no', 'Ved høsting'),
    (2, 'sv', 'Vid skörd');
INSERT INTO norm13_country (countryid, lsnnr) VALUES ('DK', '130002');
INSERT INTO norm13_common (id, lsnnr, owner, created, rettet) VALUES (3, '130003', 'DK', '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000');
INSERT INTO norm13_language (norm13_common_id, languageid, lsnbet) VALUES
    (3, 'da', 'Efter høst'),
    (3, 'en', 'After harvest'),
    (3, 'no', 'Etter høsting'),
    (3, 'sv', 'Efter skörd');
INSERT INTO norm13_country (countryid, lsnnr) VALUES ('DK', '130003');
INSERT INTO norm13_common (id, lsnnr, owner, created, rettet) VALUES (4, '130004', 'SE', '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000');
INSERT INTO norm13_language (norm13_common_id, languageid, lsnbet) VALUES
    (4, 'da', 'Ved fremspiring'),
    (4, 'en', 'At emergence'),
    (4, 'no', 'Ved oppspiring'),
    (4, 'sv', 'Vid uppkomst');
INSERT INTO norm13_country (countryid, lsnnr) VALUES ('SE', '130004');
INSERT INTO norm13_common (id, lsnnr, owner, created, rettet) VALUES (5, '130005', 'DK', '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000');
INSERT INTO norm13_language (norm13_common_id, languageid, lsnbet) VALUES
    (5, 'da', 'Ved skridning'),
    (5, 'en', 'At heading'),
    (5, 'no', 'Ved skyting'),
    (5, 'sv', 'Vid axgång');
INSERT INTO norm13_country (countryid, lsnnr) VALUES ('DK', '130005');

