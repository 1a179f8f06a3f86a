-- Demo data of the common server object: what a person needs to log in and
-- look around. Every demo user's password is "demo" (stored hashed).

INSERT INTO server_settings (name, value) VALUES
    ('programVersion', '1.0.0.0'),
    ('downloadLink', 'https://fennaro.example/download/'),
    ('systemStatus', 'OK');

INSERT INTO languages (id, languageid, imageid, language_text) VALUES
    (1, 'da', 0, 'Dansk'),
    (2, 'en', 1, 'English'),
    (3, 'no', 2, 'Norsk'),
    (4, 'sv', 3, 'Svenska');

INSERT INTO countries (id, countryid, default_languageid) VALUES
    (1, 'DK', 'da'),
    (2, 'NO', 'no'),
    (3, 'SE', 'sv');

INSERT INTO country_texts (countryid, languageid, country_text) VALUES
    ('DK', 'da', 'Danmark'), ('DK', 'en', 'Denmark'), ('DK', 'no', 'Danmark'), ('DK', 'sv', 'Danmark'),
    ('NO', 'da', 'Norge'),   ('NO', 'en', 'Norway'),  ('NO', 'no', 'Norge'),   ('NO', 'sv', 'Norge'),
    ('SE', 'da', 'Sverige'), ('SE', 'en', 'Sweden'),  ('SE', 'no', 'Sverige'), ('SE', 'sv', 'Sverige');

INSERT INTO trivelsksenheder (tvk_nr, tvk_navn, countryId) VALUES
    (11, 'Landsforsøg Sjælland ', 'DK'),
    (12, 'Planteavl Fyn og Jylland', 'DK'),
    (21, 'Forsøksring Hedmark', 'NO'),
    (31, 'Försöksenhet Skaraborg', 'SE');

INSERT INTO users (user_id, user_name, password_hash, full_name, user_role, tvk_nr, languageid, countryid, kons_nr) VALUES
    (1, 'anna', 'pbkdf2-sha256$20000$c67fdffd368b00e68344b285473b6ae4$07a212e28386efd785fc3e7728e6cb55cacfb9452aaea7caeec73a9e0e4b8f13', 'Anna Lind', 1, 11, 'da', 'DK', '0101'),
    (2, 'bent', 'pbkdf2-sha256$20000$5b5584990995cebac71622896c77dc02$1ccf186e3c35beb341fbdd8b43e2b28d6b7a531c5c43bf3351bb139351e0d04d', 'Bent Holm', 2, 11, 'da', 'DK', '0102'),
    (3, 'carla', 'pbkdf2-sha256$20000$207f6819236d52cfecce64d4e594f563$f2c56fd8677f99bbaad59a66af78e30d71cec1b24ee376e18617eccd3b6f8033', 'Carla Friis', 2, 12, 'da', 'DK', '0201'),
    (4, 'dan', 'pbkdf2-sha256$20000$5df20c80c05acaae87f4466cf6e42767$5d3c307dce9dcb08751b2d0d5c66abf4341360604a0afebc32848a59a97e2d0f', 'Dan Berg', 3, 12, 'en', 'DK', '0202'),
    (5, 'eva', 'pbkdf2-sha256$20000$8c8201b40a77a2544c8e420a4dc80072$a82f545164738eaf9cefb451394e7fe7f8295d71e345bd611b597b086a019c50', 'Eva Kjær', 4, 11, 'da', 'DK', '0103'),
    (6, 'finn', 'pbkdf2-sha256$20000$941d1f8059f8e2eee70986fa73ab6773$82614079ab589f10e2f4f1e1e5bd4edaf0ff3f3cbe3d5815be6cdf1e71b57970', 'Finn Dahl', 5, 11, 'da', 'DK', '0104'),
    (7, 'gitte', 'pbkdf2-sha256$20000$949ae9210e96130747f28ec50c94efbb$aafc6a1c626e01eb71fef49d5b71ce6fd4aefe1a9e1217ccd484630cb6e20484', 'Gitte Mose', 6, 12, 'da', 'DK', '0203'),
    (8, 'ola', 'pbkdf2-sha256$20000$63e11f199ff2922eb9ebf7cba296e300$ebde3e53a1426f546b1406260e90020b4e2af1c0c746644b4a6fc944f27bb5c9', 'Ola Nordmann', 2, 21, 'no', 'NO', '0301'),
    (9, 'sven', 'pbkdf2-sha256$20000$18853842b9ac2776e519f7c3e0b60ad2$f99509fd76ec8317b8c2190d1f8067696f619b57bd22c9781248ceed1bc5d226', 'Sven Berg', 6, 31, 'sv', 'SE', '0401'),
    (10, 'kari', 'pbkdf2-sha256$20000$ac8bf4e95b9f2ee4b6f54d714fd9ebad$4bdc67197ccea6fb15d38b9ac517d6426c3214a54c7651e73f7ac2533263ba5c', 'Kari Haugen', 3, 21, 'no', 'NO', '0302');

INSERT INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'frmStartup', 'lblInit', 'Fennaro System - starter'),
    ('en', 'frmStartup', 'lblInit', 'Fennaro System - starting'),
    ('da', 'frmStartup', 'initLanguage', 'Åbner sprogtabeller'),
    ('en', 'frmStartup', 'initLanguage', 'Opening language tables'),
    ('da', 'frmLogin', 'caption', 'Log på Fennaro'),
    ('en', 'frmLogin', 'caption', 'Login to Fennaro'),
    ('da', 'frmLogin', 'lblUserName.caption', 'Brugernavn:'),
    ('en', 'frmLogin', 'lblUserName.caption', 'Username:'),
    ('da', 'frmLogin', 'lblPassword.caption', 'Adgangskode:'),
    ('en', 'frmLogin', 'lblPassword.caption', 'Password:'),
    ('da', 'dtmCommon', 'string.restart', 'Forbindelsen til serveren er afbrudt. Fennaro starter forfra.'),
    ('en', 'dtmCommon', 'string.restart', 'The connection to the server was lost. Fennaro starts again.'),
    ('da', 'global', 'string.ExternalExeNotePadStartUpProblem', 'Teksten kunne ikke vises i en editor.'),
    ('en', 'global', 'string.ExternalExeNotePadStartUpProblem', 'The text could not be shown in an editor.'),
    ('no', 'frmStartup', 'lblInit', 'Fennaro System - starter'),
    ('sv', 'frmStartup', 'lblInit', 'Fennaro System - startar');

INSERT INTO norm_diverse_tekster (lsnnr, text_group, rettet) VALUES
    ('FORS', 'Parceltype', '2026-01-05T08:00:00.000'),
    ('VÆRN', 'Parceltype', '2026-01-05T08:00:00.000'),
    ('VÆRN_A', 'Parceltype', '2026-01-05T08:00:00.000'),
    ('FEJL', 'Parceltype', '2026-01-05T08:00:00.000'),
    ('S', 'SortInfo ledmarkering', '2026-01-05T08:00:00.000'),
    ('M', 'SortInfo ledmarkering', '2026-01-05T08:00:00.000'),
    ('N0', 'OptimalN ledmarkering', '2026-01-05T08:00:00.000'),
    ('NOPT', 'OptimalN ledmarkering', '2026-02-10T14:30:00.000');

INSERT INTO norm_diverse_tekster_text (lsnnr, languageid, lsnbet) VALUES
    ('FORS', 'da', 'Forsøgsparcel'), ('FORS', 'en', 'Trial plot'),
    ('VÆRN', 'da', 'Værn'), ('VÆRN', 'en', 'Guard plot'),
    ('VÆRN_A', 'da', 'Alpha-værn'), ('VÆRN_A', 'en', 'Alpha guard plot'),
    ('FEJL', 'da', 'Fejlparcel'), ('FEJL', 'en', 'Error plot'),
    ('S', 'da', 'Standardsort'), ('S', 'en', 'Standard variety'),
    ('M', 'da', 'Målesort'), ('M', 'en', 'Reference variety'),
    ('N0', 'da', 'Ingen kvælstof'), ('N0', 'en', 'No nitrogen'),
    ('NOPT', 'da', 'Optimal kvælstof'), ('NOPT', 'en', 'Optimal nitrogen');

-- The crops (norm 01) are the norm editor's (301_normeditor_demo.sql).

INSERT INTO design_types (design_type_id, lsnnr, rettet) VALUES
    (1, 'BLOK', '2025-10-01T09:00:00.000'),
    (2, 'SPLIT', '2025-10-01T09:00:00.000'),
    (3, 'ALPHA', '2025-10-01T09:00:00.000');

INSERT INTO beregningsmodel (beregningsmodel_id, design_type_id) VALUES
    (1, 1), (2, 1), (3, 2), (4, 3);

INSERT INTO beregningsmodel_text (beregningsmodel_id, language_id, country_id, display_text) VALUES
    (1, 1, 1, 'Blokforsøg, normal'), (1, 2, 1, 'Block trial, normal'),
    (2, 1, 1, 'Blokforsøg, med kovariat'), (2, 2, 1, 'Block trial, with covariate'),
    (3, 1, 1, 'Split-plot'), (3, 2, 1, 'Split plot'),
    (4, 1, 1, 'Alpha-design'), (4, 2, 1, 'Alpha design');

INSERT INTO plan_beregningsmodel (planid, beregningsmodel_id) VALUES
    (1001, 1), (1002, 3), (1003, 4);
