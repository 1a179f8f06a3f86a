-- The register window: subject areas and trial-plan series for series mode,
-- who sees the statistics tab, and more demo trials so the trial list of
-- unit 11 in 2025 has something to sort, search and group.

CREATE TABLE register_fagomr (fagomr INTEGER PRIMARY KEY);
CREATE TABLE register_fagomr_text (fagomr INTEGER NOT NULL, languageid TEXT NOT NULL, fagomraade TEXT NOT NULL,
    PRIMARY KEY (fagomr, languageid));
-- One series: a trial plan of a year, run by several units under one plan number.
CREATE TABLE register_serie (id INTEGER PRIMARY KEY, plannr TEXT NOT NULL, hostaar TEXT NOT NULL,
    fagomr INTEGER NOT NULL, titel TEXT NOT NULL);
CREATE TABLE register_statfane_adgang (user_id INTEGER PRIMARY KEY);

INSERT INTO register_fagomr (fagomr) VALUES (1), (2), (3);
INSERT INTO register_fagomr_text (fagomr, languageid, fagomraade) VALUES
    (1, 'da', 'Sorter'), (1, 'en', 'Varieties'), (1, 'no', 'Sorter'), (1, 'sv', 'Sorter'),
    (2, 'da', 'Gødskning'), (2, 'en', 'Fertilisation'), (2, 'no', 'Gjødsling'), (2, 'sv', 'Gödsling'),
    (3, 'da', 'Planteværn'), (3, 'en', 'Plant protection'), (3, 'no', 'Plantevern'), (3, 'sv', 'Växtskydd');

INSERT INTO register_serie (id, plannr, hostaar, fagomr, titel) VALUES
    (1001, '010012501', '2025', 1, 'Sorter af vinterhvede'),
    (1002, '010022501', '2025', 2, 'Kvælstof til vårbyg'),
    (1004, '010052501', '2025', 3, 'Svampe i vinterhvede'),
    (1005, '010012601', '2026', 1, 'Sorter af vinterhvede'),
    (1006, '010042601', '2026', 3, 'Svampebekæmpelse i hvede');

INSERT INTO register_statfane_adgang (user_id) VALUES (2), (5), (6);

INSERT INTO kardex (id, Tvk_Nr, HOSTAAR, egetnr, PLANNR, LBNR, TITEL, forsvrt_id, forsoegsgruppe_id, ADRSNR, AFGRNR,
                    DESIGNOP, DES_GODK, FAKTOR1, FAKTOR2, grundoplOK, markbehOK, forsbehOK, klasnr, PlanID, FORSNR,
                    plan_owner_tvk) VALUES
    (101, 11, '2025', 4, '010012501', '002', 'Sorter af vinterhvede', 2, 1, '0101', '1', 'Nej', 'Nej', 8, 1, 'Ja', 'Ja', 'Nej', '160001', 1001, 'BLOK', 11),
    (102, 11, '2025', 5, '010052501', '001', 'Svampe i vinterhvede', 1, 1, '0102', '1', 'Nej', 'Nej', 6, 1, 'Nej', 'Nej', 'Nej', '160001', 1004, 'BLOK', 11),
    (103, 11, '2025', 6, '010052501', '002', 'Svampe i vinterhvede', 2, NULL, '0102', '1', 'Nej', 'Nej', 6, 1, 'Nej', 'Nej', 'Nej', '160001', 1004, 'BLOK', 11),
    (104, 11, '2025', 7, '010062501', '001', 'Kalium til kartofler', 1, 2, NULL, '3', 'Nej', 'Nej', 4, 1, 'Ja', 'Nej', 'Nej', '160002', NULL, 'BLOK', 11),
    (105, 11, '2025', 8, '010072501', '001', 'Rækkeafstand i raps', 2, NULL, '0101', '2', 'Nej', 'Nej', 3, 1, 'Nej', 'Nej', 'Nej', '169001', NULL, 'BLOK', 11),
    (106, 11, '2025', 9, '010082501', '001', 'Ukrudt i majs', 1, 2, '0102', '3', 'Nej', 'Nej', 5, 1, 'Ja', 'Ja', 'Ja', '160002', NULL, 'BLOK', 11),
    (107, 11, '2025', 10, '010092501', '001', 'Efterafgrøder og kvælstof', 2, 1, '0101', '2', 'Nej', 'Nej', 4, 2, 'Nej', 'Nej', 'Nej', '160001', NULL, 'SPLIT', 11),
    (108, 12, '2025', 2, '010012501', '003', 'Sorter af vinterhvede', 3, 3, '0201', '1', 'Nej', 'Nej', 8, 1, 'Ja', 'Nej', 'Nej', '160001', 1001, 'BLOK', 11),
    (109, 12, '2025', 3, '010052501', '003', 'Svampe i vinterhvede', 3, 3, '0203', '1', 'Nej', 'Nej', 6, 1, 'Nej', 'Nej', 'Nej', '160001', 1004, 'BLOK', 11);

INSERT INTO fakbet (kardex_id, FAKNR, FAKBET, STATUS) SELECT id, 1, 'Sort', 'A' FROM kardex WHERE id BETWEEN 101 AND 109;
INSERT INTO hlpurls (hlpItem, hlpUrl) VALUES ('forslist', 'https://fennaro.example/help/forslist.html'),
    ('index', 'https://fennaro.example/help/index.html');
INSERT INTO reg_norm (norm, lsnnr, lsnbet) VALUES ('16', '169001', 'Udgået');
