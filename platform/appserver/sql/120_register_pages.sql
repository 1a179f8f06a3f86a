-- The register's basic-data, notes and statistics pages and its small windows:
-- contact persons, partial and final classifications, statistics documents,
-- and demo data that shows each of them at work.

CREATE TABLE kontaktpersoner (id INTEGER PRIMARY KEY, countryId TEXT NOT NULL, navn TEXT NOT NULL, telefon TEXT,
    e_mail TEXT, sortering INTEGER DEFAULT 0);
CREATE TABLE delklas_type (type_id INTEGER PRIMARY KEY, slutklas_lsnnr TEXT NOT NULL, sortering INTEGER DEFAULT 0);
CREATE TABLE delklas_type_text (type_id INTEGER NOT NULL REFERENCES delklas_type (type_id), languageid TEXT NOT NULL,
    display_text TEXT NOT NULL, PRIMARY KEY (type_id, languageid));
CREATE TABLE kardex_delklas (id INTEGER PRIMARY KEY, kardex_id INTEGER NOT NULL, type_id INTEGER NOT NULL,
    UNIQUE (kardex_id, type_id));
CREATE TABLE slutklas_text (lsnnr TEXT NOT NULL, languageid TEXT NOT NULL, lsnbet TEXT NOT NULL,
    PRIMARY KEY (lsnnr, languageid));
-- doc_type 1: the revision plot (ODS), 2: the calculation log.
CREATE TABLE kardex_dokument (kardex_id INTEGER NOT NULL, doc_type INTEGER NOT NULL, FileExt TEXT,
    DocumentData BLOB, PRIMARY KEY (kardex_id, doc_type));

INSERT INTO kontaktpersoner (countryId, navn, telefon, e_mail, sortering) VALUES
    ('DK', 'Jens Overgaard', '87 40 50 01', 'jeo@fennaro.example', 1),
    ('DK', 'Mette Skov', '87 40 50 02', 'mes@fennaro.example', 2),
    ('DK', 'Henrik Lund', '87 40 50 03', 'hel@fennaro.example', 3),
    ('NO', 'Ingrid Solberg', '64 94 70 01', 'ingrid.solberg@fennaro.example', 1),
    ('NO', 'Per Haugland', '64 94 70 02', 'per.haugland@fennaro.example', 2),
    ('SE', 'Karin Ek', '018 67 10 01', 'karin.ek@fennaro.example', 1),
    ('SE', 'Lars Holm', '018 67 10 02', 'lars.holm@fennaro.example', 2);

INSERT INTO reg_norm (norm, lsnnr, lsnbet) VALUES ('16', '160003', 'Forsøg med forbehold');
INSERT INTO delklas_type (type_id, slutklas_lsnnr, sortering) VALUES
    (1, '160001', 1), (2, '160002', 2), (3, '160003', 3), (4, '169001', 4);
INSERT INTO delklas_type_text (type_id, languageid, display_text) VALUES
    (1, 'da', 'Forsøget er gennemført efter planen'), (1, 'en', 'The trial was carried out as planned'),
    (1, 'no', 'Forsøket er gjennomført etter planen'), (1, 'sv', 'Försöket är genomfört enligt planen'),
    (2, 'da', 'Resultatet gælder kun lokalt'), (2, 'en', 'The result only applies locally'),
    (2, 'no', 'Resultatet gjelder bare lokalt'), (2, 'sv', 'Resultatet gäller bara lokalt'),
    (3, 'da', 'Ujævn fremspiring eller skade i forsøget'), (3, 'en', 'Uneven emergence or damage in the trial'),
    (3, 'no', 'Ujevn spiring eller skade i forsøket'), (3, 'sv', 'Ojämn uppkomst eller skada i försöket'),
    (4, 'da', 'Forsøget er kasseret'), (4, 'en', 'The trial has been discarded'),
    (4, 'no', 'Forsøket er kassert'), (4, 'sv', 'Försöket är kasserat');
INSERT INTO slutklas_text (lsnnr, languageid, lsnbet) VALUES
    ('160001', 'da', 'Landsforsøg'), ('160001', 'en', 'National trial'), ('160001', 'no', 'Landsforsøk'),
    ('160001', 'sv', 'Riksförsök'),
    ('160002', 'da', 'Lokalforsøg'), ('160002', 'en', 'Local trial'), ('160002', 'no', 'Lokalforsøk'),
    ('160002', 'sv', 'Lokalt försök'),
    ('160003', 'da', 'Forsøg med forbehold'), ('160003', 'en', 'Trial with reservations'),
    ('160003', 'no', 'Forsøk med forbehold'), ('160003', 'sv', 'Försök med förbehåll'),
    ('169001', 'da', 'Udgået'), ('169001', 'en', 'Discontinued'), ('169001', 'no', 'Utgått'),
    ('169001', 'sv', 'Utgått');
INSERT INTO kardex_delklas (kardex_id, type_id) VALUES (2, 1), (3, 3);
UPDATE kardex SET klasnr = '160001', sidst_beregnet = '2025-08-20T14:32:00.000',
    sidst_udskrevet = '2025-08-20T14:35:00.000' WHERE id = 2;
UPDATE kardex SET klasnr = '160003' WHERE id = 3;
INSERT INTO kardex_dokument (kardex_id, doc_type, FileExt, DocumentData) VALUES
    (2, 1, '.png', X'89504e470d0a1a0a0000000d49484452000000600000004008020000006a56e559000000a34944415478daedd6cb0d80201004d0ad84fe4bb12b34f14cf4801f76dfc4067c8119a20f12115d0e0740800001020408102040800001020408d0dd6cad9d5f75a011042040cf5ca597e1d62be9b440b37e0c50d5990794b39b0001fa1bd0a25d03089015030468c175030408d04f3b28d99c030264e601010294ef7d040810a08f3ba8c87b071020330f08102040800001023415482ee204b96280000102040850d1ecd7e92f5ff39b41190000000049454e44ae426082'),
    (2, 2, 'log', CAST('SAS beregningslog, forsøg 010012501 (demo)
NOTE: Data set WORK.PARCELLER has 32 observations and 8 variables.
NOTE: PROC MIXED, model: udbytte = led, random: blok.
NOTE: Konvergens opnået efter 4 iterationer.
NOTE: Beregningen sluttede uden fejl.
' AS BLOB)),
    (3, 2, 'log', CAST('SAS beregningslog, forsøg 010022501 (demo)
WARNING: 2 parceller mangler udbytte og er udeladt.
NOTE: Beregningen sluttede.
' AS BLOB));

-- Notes: a real picture for the photographed note, a PDF visit report and notes in all four languages.
UPDATE notaterfoto SET foto = X'89504e470d0a1a0a0000000d49484452000000600000004008020000006a56e5590000008a4944415478daedd5a111c0201045416a42d31f864a28223a45a4039aa0014005033bf3e4572bee427e9a160504800001020408102040020408102040800001122040bf01a512c7d54997ed0101020408102040e7027d6fd222408000ed0572a47d3140800001020408102040800001020408102040800001020408102040800001020408102040c7ee3b2b04c0ff59baef940000000049454e44ae426082', FileExt = 'png' WHERE id = 2;
UPDATE notater SET FileExt = 'png' WHERE id = 2;
INSERT INTO notater_language (notater_id, languageid, tid, notat)
    SELECT n.id, l.languageid, '', '' FROM notater n, languages l
    WHERE l.selectable = 1 AND NOT EXISTS (SELECT 1 FROM notater_language x WHERE x.notater_id = n.id AND
        x.languageid = l.languageid);
UPDATE notater_language SET tid = 'Morgon', notat = 'Jämn uppkomst i hela försöket.' WHERE notater_id = 1 AND languageid = 'sv';
UPDATE notater_language SET tid = 'Morgen', notat = 'Jevn spiring i hele forsøket.' WHERE notater_id = 1 AND languageid = 'no';
INSERT INTO notater (id, kardex_id, DATO, lsnnr, konsnr, FileExt) VALUES
    (5, 2, '2025-08-21T00:00:00.000', '320012', '0102', 'pdf'),
    (6, 2, '2025-07-10T00:00:00.000', '320008', '0102', NULL);
INSERT INTO notater_language (notater_id, languageid, tid, notat) VALUES
    (5, 'da', 'Eftermiddag', 'Besøgsrapport efter høst vedlagt.'), (5, 'en', 'Afternoon', 'Visit report after harvest attached.'),
    (5, 'no', 'Ettermiddag', 'Besøksrapport etter høsting vedlagt.'), (5, 'sv', 'Eftermiddag', 'Besöksrapport efter skörd bifogad.'),
    (6, 'da', '', 'Forsøget flyttet 20 m mod nord pga. dræn.'), (6, 'en', '', 'Trial moved 20 m north because of drains.'),
    (6, 'no', '', 'Forsøket flyttet 20 m mot nord på grunn av drenering.'), (6, 'sv', '', 'Försöket flyttat 20 m norrut på grund av dränering.');
INSERT INTO notaterfoto (id, foto, FileExt) VALUES (5, X'255044462d312e340a312030206f626a3c3c2f547970652f436174616c6f672f50616765732032203020523e3e656e646f626a0a322030206f626a3c3c2f547970652f50616765732f4b6964735b33203020525d2f436f756e7420313e3e656e646f626a0a332030206f626a3c3c2f547970652f506167652f506172656e742032203020522f4d65646961426f785b30203020333030203132305d2f436f6e74656e74732034203020522f5265736f75726365733c3c2f466f6e743c3c2f46312035203020523e3e3e3e3e3e656e646f626a0a342030206f626a3c3c2f4c656e6774682036323e3e73747265616d0a4254202f463120313420546620323020363020546420284265736f656773726170706f7274202d2064656d6f2c20666f72736f656720322920546a2045540a656e6473747265616d20656e646f626a0a352030206f626a3c3c2f547970652f466f6e742f537562747970652f54797065312f42617365466f6e742f48656c7665746963613e3e656e646f626a0a747261696c65723c3c2f526f6f742031203020523e3e0a2525454f460a', 'pdf');

-- Crop earliness: only 1 to 5 are earliness values.
UPDATE basetidlighed SET tidlighed = 3 WHERE tidlighed NOT BETWEEN 1 AND 5;

-- Basic data that shows the subsidy group and the published link.
UPDATE kardex SET forstsk = 4500, FSTSKKR = -300, FORSTSK_EFT = 1200, FSTSKKR_EFT = 0, offentlig = 1,
    tilskudstekst = 'Tilskud efter aftale med forsøgsværten; efterårsdelen udbetales ved såning.',
    EAFGRNR = '2', FORF = '1', OmraadeId = 4, BeregningsModelId = 1 WHERE id = 2;
