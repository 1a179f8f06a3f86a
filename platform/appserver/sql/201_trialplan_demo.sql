-- Demo trial plans in units 11, 12, 21 and 31 over three harvest years and the
-- subject areas of each country, with a few details on the first plans.

INSERT INTO tp_fagomraade (fagomr, countryid, sortering) VALUES
    (1, 'DK', 1), (2, 'DK', 2), (3, 'DK', 3),
    (1, 'NO', 1), (2, 'NO', 2),
    (1, 'SE', 1), (3, 'SE', 2);
INSERT INTO tp_fagomraade_text (fagomr, languageid, fagomraade) VALUES
    (1, 'da', 'Sorter'), (1, 'en', 'Varieties'), (1, 'no', 'Sorter'), (1, 'sv', 'Sorter'),
    (2, 'da', 'Gødskning'), (2, 'en', 'Fertilisation'), (2, 'no', 'Gjødsling'), (2, 'sv', 'Gödsling'),
    (3, 'da', 'Plantebeskyttelse'), (3, 'en', 'Crop protection'), (3, 'no', 'Plantevern'), (3, 'sv', 'Växtskydd');

INSERT INTO reg_norm (norm, lsnnr, lsnbet) VALUES
    ('19', '190001', 'Landbrugets laboratorium'), ('19', '190002', 'Nordisk Analyse'),
    ('20', '200001', 'Parcel'), ('20', '200002', 'Led'),
    ('22', '220001', 'Kerne'), ('22', '220002', 'Halm'),
    ('31', '310001', 'Forår'), ('31', '310002', 'Efterår'),
    ('33', '330001', 'Landsforsøg'), ('33', '330002', 'Demonstration');

INSERT INTO planid (id, tvk_nr, fagomr, PLANNR, HOSTAAR, AFGRNR, FORSNR, ANTGENT, RAEKKER, F1, F2, F3, F4, UDFAAR,
                    foersteaar, KOPIFRA, DATO_OPR, FORDDATO, GLOBDATO, GODKENDT, MUDBLED, PARCMIN, HPARCEL, countryid,
                    offentlig, SORTINFO, INETBEST, NETTOMU, INETKEMI, INETGDN) VALUES
    (1, 11, 1, '010112601', '2026', '1', 'BLOK', 4, 1, 8, 0, 0, 0, 1, NULL, NULL, '2025-10-01T09:00:00.000',
     '2025-11-15T00:00:00.000', '2026-02-10T14:30:00.000', NULL, NULL, 15, 12, 'DK', 1, 'Ja', 'Ja', 'Nej', 'Nej', 'Nej'),
    (2, 11, 1, '010112602', '2026', '2', 'BLOK', 4, 1, 6, 0, 0, 0, 1, NULL, NULL, '2025-10-03T09:00:00.000',
     '2025-11-15T00:00:00.000', '2026-01-20T08:00:00.000', '2026-01-20T00:00:00.000', NULL, 15, 12, 'DK', 1, 'Ja',
     'Ja', 'Nej', 'Nej', 'Nej'),
    (3, 11, 1, '010112603', '2026', '1', 'ALPHA', 3, 1, 24, 0, 0, 0, 1, NULL, NULL, '2025-10-05T09:00:00.000',
     NULL, NULL, NULL, NULL, 12, 10, 'DK', 0, 'Ja', 'Nej', 'Nej', 'Nej', 'Nej'),
    (4, 11, 2, '020112601', '2026', '1', 'BLOK', 4, 1, 5, 0, 0, 0, 1, NULL, NULL, '2025-09-20T09:00:00.000',
     '2025-11-01T00:00:00.000', '2026-03-02T10:00:00.000', '2025-12-01T00:00:00.000', NULL, 15, 12, 'DK', 1, 'Nej',
     'Ja', 'Ja', 'Nej', 'Ja'),
    (5, 11, 2, '020112602', '2026', '2', 'SPLIT', 4, 1, 3, 2, 0, 0, 2, '2025', '020112501', '2025-09-21T09:00:00.000',
     '2025-11-01T00:00:00.000', NULL, NULL, NULL, 15, 12, 'DK', 1, 'Nej', 'Ja', 'Ja', 'Nej', 'Ja'),
    (6, 11, 3, '030112601', '2026', '1', 'BLOK', 4, 1, 7, 0, 0, 0, 1, NULL, NULL, '2025-10-11T09:00:00.000',
     NULL, NULL, NULL, NULL, 15, 12, 'DK', 1, 'Nej', 'Ja', 'Nej', 'Ja', 'Nej'),
    (7, 11, 3, '030112602', '2026', '2', 'BLOK', 4, 1, 6, 0, 0, 0, 1, NULL, NULL, '2025-10-12T09:00:00.000',
     NULL, NULL, '2026-01-05T00:00:00.000', NULL, 15, 12, 'DK', 1, 'Nej', 'Ja', 'Nej', 'Ja', 'Nej'),
    (8, 11, 1, '010112501', '2025', '1', 'BLOK', 4, 1, 8, 0, 0, 0, 1, NULL, NULL, '2024-10-01T09:00:00.000',
     '2024-11-15T00:00:00.000', '2025-02-10T14:30:00.000', '2024-12-01T00:00:00.000', NULL, 15, 12, 'DK', 1, 'Ja',
     'Ja', 'Nej', 'Nej', 'Nej'),
    (9, 11, 2, '020112501', '2025', '2', 'SPLIT', 4, 1, 3, 2, 0, 0, 2, '2025', NULL, '2024-09-21T09:00:00.000',
     '2024-11-01T00:00:00.000', NULL, '2024-12-10T00:00:00.000', NULL, 15, 12, 'DK', 1, 'Nej', 'Ja', 'Ja', 'Nej',
     'Ja'),
    (10, 11, 1, '010112701', '2027', '1', 'BLOK', 4, 1, 8, 0, 0, 0, 1, NULL, '010112601', '2026-10-01T09:00:00.000',
     NULL, NULL, NULL, NULL, 15, 12, 'DK', 1, 'Ja', 'Ja', 'Nej', 'Nej', 'Nej'),
    (11, 12, 1, '010122601', '2026', '2', 'BLOK', 4, 1, 6, 0, 0, 0, 1, NULL, NULL, '2025-10-01T09:00:00.000',
     '2025-11-15T00:00:00.000', NULL, NULL, NULL, 15, 12, 'DK', 1, 'Ja', 'Ja', 'Nej', 'Nej', 'Nej'),
    (12, 12, 1, '010122602', '2026', '1', 'KVAD', 4, 4, 4, 0, 0, 0, 1, NULL, NULL, '2025-10-02T09:00:00.000',
     NULL, NULL, NULL, NULL, 15, 12, 'DK', 0, 'Ja', 'Nej', 'Nej', 'Nej', 'Nej'),
    (13, 12, 2, '020122601', '2026', '1', 'BLOK', 4, 1, 5, 0, 0, 0, 1, NULL, NULL, '2025-09-25T09:00:00.000',
     NULL, NULL, NULL, NULL, 15, 12, 'DK', 1, 'Nej', 'Ja', 'Ja', 'Nej', 'Ja'),
    (14, 21, 1, '010212601', '2026', '2', 'BLOK', 4, 1, 6, 0, 0, 0, 1, NULL, NULL, '2025-10-01T09:00:00.000',
     NULL, NULL, NULL, NULL, 15, 12, 'NO', 1, 'Ja', 'Ja', 'Nej', 'Nej', 'Nej'),
    (15, 21, 2, '020212601', '2026', '1', 'BLOK', 4, 1, 5, 0, 0, 0, 1, NULL, NULL, '2025-10-01T09:00:00.000',
     NULL, NULL, NULL, NULL, 15, 12, 'NO', 1, 'Nej', 'Ja', 'Ja', 'Nej', 'Ja'),
    (16, 31, 1, '010312601', '2026', '1', 'BLOK', 4, 1, 8, 0, 0, 0, 1, NULL, NULL, '2025-10-01T09:00:00.000',
     NULL, NULL, NULL, NULL, 15, 12, 'SE', 1, 'Ja', 'Ja', 'Nej', 'Nej', 'Nej'),
    (17, 31, 3, '030312601', '2026', '1', 'BLOK', 4, 1, 6, 0, 0, 0, 1, NULL, NULL, '2025-10-01T09:00:00.000',
     NULL, NULL, NULL, NULL, 15, 12, 'SE', 1, 'Nej', 'Ja', 'Nej', 'Ja', 'Nej'),
    (18, 12, 1, '020012501', '2025', '2', 'BLOK', 3, 1, 6, 0, 0, 0, 1, NULL, NULL, '2024-10-01T09:00:00.000',
     '2024-11-15T00:00:00.000', NULL, '2024-12-01T00:00:00.000', NULL, 15, 12, 'DK', 1, 'Ja', 'Ja', 'Nej', 'Nej',
     'Nej');

INSERT INTO planid_language (planid_id, languageid, TITEL, BESTTXT) VALUES
    (1, 'da', 'Sorter af vinterhvede', 'Bestilling af udsæd'), (1, 'en', 'Varieties of winter wheat', 'Seed order'),
    (1, 'no', 'Sorter av høsthvete', 'Bestilling av såkorn'), (1, 'sv', 'Sorter av höstvete', 'Beställning av utsäde'),
    (2, 'da', 'Sorter af vårbyg', ''), (2, 'en', 'Varieties of spring barley', ''),
    (2, 'no', 'Sorter av vårbygg', ''), (2, 'sv', 'Sorter av vårkorn', ''),
    (3, 'da', 'Vinterhvede, ''Sheriff'' i økologisk dyrkning', ''),
    (3, 'en', 'Winter wheat, ''Sheriff'' in organic farming', ''),
    (3, 'no', 'Høsthvete, ''Sheriff'' i økologisk dyrking', ''),
    (3, 'sv', 'Höstvete, ''Sheriff'' i ekologisk odling', ''),
    (4, 'da', 'Kvælstof til vinterhvede', ''), (4, 'en', 'Nitrogen for winter wheat', ''),
    (4, 'no', 'Nitrogen til høsthvete', ''), (4, 'sv', 'Kväve till höstvete', ''),
    (5, 'da', 'Gylle til vårbyg, flerårig', ''), (5, 'en', 'Slurry for spring barley, multi-year', ''),
    (5, 'no', 'Husdyrgjødsel til vårbygg, flerårig', ''), (5, 'sv', 'Flytgödsel till vårkorn, flerårig', ''),
    (6, 'da', 'Svampebekæmpelse i vinterhvede', ''), (6, 'en', 'Fungicides in winter wheat', ''),
    (6, 'no', 'Soppbekjempelse i høsthvete', ''), (6, 'sv', 'Svampbekämpning i höstvete', ''),
    (7, 'da', 'Ukrudtsbekæmpelse i vårbyg', ''), (7, 'en', 'Weed control in spring barley', ''),
    (7, 'no', 'Ugrasbekjempelse i vårbygg', ''), (7, 'sv', 'Ogräsbekämpning i vårkorn', ''),
    (8, 'da', 'Sorter af vinterhvede', ''), (8, 'en', 'Varieties of winter wheat', ''),
    (9, 'da', 'Gylle til vårbyg, flerårig', ''), (9, 'en', 'Slurry for spring barley, multi-year', ''),
    (10, 'da', 'Sorter af vinterhvede', ''), (10, 'en', 'Varieties of winter wheat', ''),
    (11, 'da', 'Sorter af vårbyg, Fyn', ''), (11, 'en', 'Varieties of spring barley, Funen', ''),
    (12, 'da', 'Havresorter i kvadratforsøg', ''), (12, 'en', 'Oat varieties in a square design', ''),
    (13, 'da', 'Kvælstofprøver i vinterhvede', ''), (13, 'en', 'Nitrogen samples in winter wheat', ''),
    (14, 'no', 'Sortsforsøk i bygg', ''), (14, 'da', 'Sortsforsøg i byg', ''), (14, 'en', 'Barley variety trial', ''),
    (15, 'no', 'Gjødsling av hvete', ''), (15, 'da', 'Gødskning af hvede', ''), (15, 'en', 'Fertilising wheat', ''),
    (16, 'sv', 'Sortförsök i höstvete', ''), (16, 'da', 'Sortsforsøg i vinterhvede', ''),
    (16, 'en', 'Winter wheat variety trial', ''),
    (17, 'sv', 'Svampbekämpning i höstvete', ''), (17, 'da', 'Svampebekæmpelse i vinterhvede', ''),
    (17, 'en', 'Fungicides in winter wheat', ''),
    (18, 'da', 'Sorter af vårbyg', ''), (18, 'en', 'Varieties of spring barley', '');

INSERT INTO planid_tilskudstekstp_language (planid_id, languageid, tilskudstekst) VALUES
    (1, 'da', 'Med tilskud fra Promilleafgiftsfonden'), (1, 'en', 'Funded by the levy fund'),
    (4, 'da', 'Med tilskud fra Promilleafgiftsfonden'), (4, 'en', 'Funded by the levy fund');

INSERT INTO planid_forholdstalsled (planid_id, ForholdstalsLedNrF1, ForholdstalsLedNrF2) VALUES
    (1, 1, NULL), (2, 1, NULL), (4, 2, NULL), (5, 1, 1);

INSERT INTO grundbehp (planid_id, BEH_NR, LSNNR, MGD, GPROVNR, OMFANG) VALUES
    (1, 1, '030001', 150, NULL, '350003'), (1, 2, '030002', 60, NULL, '350003'),
    (4, 1, '040001', 30, 1, '350003');
INSERT INTO gproverp (planid_id, GPROVNR, LSNNR, LABNR) VALUES (4, 1, '040001', '001');
INSERT INTO gproverap (gproverp_id, LSNNR) VALUES (1, '220001');
INSERT INTO tp_fb (planid_id, ledtxtp_id, FAKNR, LEDNR, forsbehp_id, BEH_NR, behtidnr, forsdosp_id, forsdosp_lsnnr,
                   forsdosp_mgd) VALUES
    (4, 1, 1, 1, 1, 1, '130001', 1, NULL, NULL),
    (4, 2, 1, 2, 2, 1, '130001', 2, '030001', 100),
    (4, 3, 1, 3, 3, 1, '130001', 3, '030001', 150);
INSERT INTO forsbehp_language (forsbehp_id, languageid, supbeh) VALUES (1, 'da', 'Ubehandlet'), (1, 'en', 'Untreated');
INSERT INTO fakbetp_language (fakbetp_id, fakbet, languageid, planid_id, FAKNR) VALUES
    (1, 'Kvælstofmængde', 'da', 4, 1), (1, 'Nitrogen rate', 'en', 4, 1);
INSERT INTO maaltidp (planid_id, MAALTID, STADIUM1, DATO1, mtbetnr) VALUES
    (1, '1', '30', NULL, '130001'), (1, '2', '89', NULL, '130002');
INSERT INTO maaltidp_language (maaltidp_id, languageid, suptxt1) VALUES (1, 'da', 'Ved strækning'), (1, 'en', 'At stem elongation');
INSERT INTO maalparmp (maaltidp_id, NIVEAU, LSNNR) VALUES (1, 'Parcel', '075001'), (2, 'Parcel', '076004');
INSERT INTO maalparmp_language (maalparmp_id, languageid, supmaal1) VALUES (1, 'da', ''), (1, 'en', '');
INSERT INTO analyserp (maalparmp_id, LSNNR) VALUES (2, '220001');
INSERT INTO ledfrap (maalparmp_id, LF1) VALUES (1, 1), (1, 2);
INSERT INTO gentagelsefrap (maalparmp_id, GENT) VALUES (1, 1), (1, 2);
INSERT INTO valgtxt (LSNNR, planid_id, placering, tekstnr, afsnits_navn) VALUES
    ('110001', 1, 1, 1, 'Formål'), ('110002', 1, 2, 2, 'Gennemførelse');
INSERT INTO valgtxt_language (valgtxt_id, afsnits_navn, tekst, languageid) VALUES
    (1, 'Formål', 'At sammenligne sorternes udbytte.', 'da'), (1, 'Purpose', 'To compare the yields of the varieties.', 'en');
INSERT INTO skitse (planid_id, skitsenr, filnavn) VALUES (1, 1, 'markplan.txt');
INSERT INTO skitseindhold (id, filindhold) VALUES (1, X'4D61726B706C616E');
INSERT INTO planret (planid_id, publiceres, aendring, RETTET, kvalitetsfejl) VALUES
    (4, 'Ja', 'Kvælstofmængden i led 3 rettet', '2026-01-10T10:00:00.000', 'Nej');
INSERT INTO planret_language (planret_id, aendring, languageid) VALUES
    (1, 'Kvælstofmængden i led 3 rettet', 'da'), (1, 'Nitrogen rate of level 3 corrected', 'en');
