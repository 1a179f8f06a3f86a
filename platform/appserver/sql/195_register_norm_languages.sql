-- The register's and the trial plan's norm copies (reg_norm) hold the Danish text only.
-- reg_norm_language gives every other language's text by norm and code: from the norm
-- editor's tables, and from reg_norm_text for the norm tables the editor does not hold.
-- lsnnavn_text is the long name where the editor has one (norm 07's first description).
-- The view reads the editor's tables, which a later file creates; SQLite resolves them on use.

CREATE TABLE reg_norm_text (
    norm       TEXT NOT NULL,
    lsnnr      TEXT NOT NULL,
    languageid TEXT NOT NULL REFERENCES languages (languageid),
    lsnbet     TEXT NOT NULL,
    PRIMARY KEY (norm, lsnnr, languageid)
);

CREATE VIEW reg_norm_language AS
    SELECT '02' AS norm, c.lsnnr, l.languageid, l.lsnbet AS lsnbet_text, NULL AS lsnnavn_text
        FROM norm02_common c JOIN norm02_language l ON l.norm02_common_id = c.id
    UNION ALL SELECT '03', c.lsnnr, l.languageid, l.lsnbet, NULL
        FROM norm03_common c JOIN norm03_language l ON l.norm03_common_id = c.id
    UNION ALL SELECT '04', c.lsnnr, l.languageid, l.lsnbet, NULL
        FROM norm04_common c JOIN norm04_language l ON l.norm04_common_id = c.id
    UNION ALL SELECT '05', c.lsnnr, l.languageid, l.lsnbet, NULL
        FROM norm05_common c JOIN norm05_language l ON l.norm05_common_id = c.id
    UNION ALL SELECT '06', c.lsnnr, l.languageid, l.lsnbet, NULL
        FROM norm06_common c JOIN norm06_language l ON l.norm06_common_id = c.id
    UNION ALL SELECT '07', c.lsnnr, l.languageid, l.lsnbet, l.beskriv1
        FROM norm07_common c JOIN norm07_language l ON l.norm07_common_id = c.id
    UNION ALL SELECT '08', c.lsnnr, l.languageid, l.lsnbet, NULL
        FROM norm08_common c JOIN norm08_language l ON l.norm08_common_id = c.id
    UNION ALL SELECT '09', c.lsnnr, l.languageid, l.lsnbet, NULL
        FROM norm09_common c JOIN norm09_language l ON l.norm09_common_id = c.id
    UNION ALL SELECT '10', c.lsnnr, l.languageid, l.lsnbet, NULL
        FROM norm10_common c JOIN norm10_language l ON l.norm10_common_id = c.id
    UNION ALL SELECT '12', c.lsnnr, l.languageid, l.lsnbet, NULL
        FROM norm12_common c JOIN norm12_language l ON l.norm12_common_id = c.id
    UNION ALL SELECT '13', c.lsnnr, l.languageid, l.lsnbet, NULL
        FROM norm13_common c JOIN norm13_language l ON l.norm13_common_id = c.id
    UNION ALL SELECT '05G', CAST(g.grp AS TEXT), g.languageid, g.group_name, NULL FROM norm05_groups g
    UNION ALL SELECT t.norm, t.lsnnr, t.languageid, t.lsnbet, NULL FROM reg_norm_text t;

INSERT INTO reg_norm_text (norm, lsnnr, languageid, lsnbet) VALUES
    ('14', '140001', 'en', 'Light soil'), ('14', '140001', 'no', 'Lett jord'), ('14', '140001', 'sv', 'Lätt jord'),
    ('14', '140002', 'en', 'Heavier soil'), ('14', '140002', 'no', 'Tyngre jord'), ('14', '140002', 'sv', 'Tyngre jord'),
    ('16', '160001', 'en', 'National trial'), ('16', '160001', 'no', 'Landsforsøk'), ('16', '160001', 'sv', 'Riksförsök'),
    ('16', '160002', 'en', 'Local trial'), ('16', '160002', 'no', 'Lokalt forsøk'), ('16', '160002', 'sv', 'Lokalförsök'),
    ('16', '169001', 'en', 'Discontinued'), ('16', '169001', 'no', 'Utgått'), ('16', '169001', 'sv', 'Utgått'),
    ('27', '270001', 'en', 'Under 5 years'), ('27', '270001', 'no', 'Under 5 år'), ('27', '270001', 'sv', 'Under 5 år'),
    ('27', '270002', 'en', 'Over 5 years'), ('27', '270002', 'no', 'Over 5 år'), ('27', '270002', 'sv', 'Över 5 år'),
    ('27', '270011', 'en', 'Rotation with cattle'), ('27', '270011', 'no', 'Vekstskifte med storfe'),
    ('27', '270011', 'sv', 'Växtföljd med nötkreatur'),
    ('27', '270012', 'en', 'Rotation without livestock'), ('27', '270012', 'no', 'Vekstskifte uten husdyr'),
    ('27', '270012', 'sv', 'Växtföljd utan djur'),
    ('27', '270021', 'en', 'Certain'), ('27', '270021', 'no', 'Sikker'), ('27', '270021', 'sv', 'Säker'),
    ('27', '270022', 'en', 'Uncertain'), ('27', '270022', 'no', 'Usikker'), ('27', '270022', 'sv', 'Osäker'),
    ('32', '320015', 'en', 'Trial list'), ('32', '320015', 'no', 'Forsøksliste'), ('32', '320015', 'sv', 'Försökslista'),
    ('32', '320008', 'en', 'Basic data'), ('32', '320008', 'no', 'Grunnopplysninger'),
    ('32', '320008', 'sv', 'Grunduppgifter'),
    ('32', '320007', 'en', 'Basic treatments'), ('32', '320007', 'no', 'Grunnbehandlinger'),
    ('32', '320007', 'sv', 'Grundbehandlingar'),
    ('32', '320004', 'en', 'Trial design'), ('32', '320004', 'no', 'Forsøksdesign'), ('32', '320004', 'sv', 'Försöksdesign'),
    ('32', '320003', 'en', 'Trial treatments'), ('32', '320003', 'no', 'Forsøksbehandlinger'),
    ('32', '320003', 'sv', 'Försöksbehandlingar'),
    ('32', '320011', 'en', 'Measurements'), ('32', '320011', 'no', 'Målinger'), ('32', '320011', 'sv', 'Mätningar'),
    ('32', '320006', 'en', 'Notes'), ('32', '320006', 'no', 'Notater'), ('32', '320006', 'sv', 'Anteckningar'),
    ('32', '320012', 'en', 'Statistics'), ('32', '320012', 'no', 'Statistikk'), ('32', '320012', 'sv', 'Statistik'),
    ('34', '340000', 'en', 'No guard'), ('34', '340000', 'no', 'Ingen vern'), ('34', '340000', 'sv', 'Inget skydd'),
    ('34', '340001', 'en', 'Guards at the ends'), ('34', '340001', 'no', 'Vern i endene'),
    ('34', '340001', 'sv', 'Skydd i ändarna'),
    ('34', '340002', 'en', 'Guards all round'), ('34', '340002', 'no', 'Vern hele veien'),
    ('34', '340002', 'sv', 'Skydd runt om'),
    ('35', '350001', 'en', 'The whole trial'), ('35', '350001', 'no', 'Hele forsøket'), ('35', '350001', 'sv', 'Hela försöket'),
    ('35', '350003', 'en', 'The whole field'), ('35', '350003', 'no', 'Hele jordet'), ('35', '350003', 'sv', 'Hela fältet'),
    ('35', '350005', 'en', 'Parts of the trial'), ('35', '350005', 'no', 'Deler av forsøket'),
    ('35', '350005', 'sv', 'Delar av försöket'),
    ('19', '190001', 'en', 'The farmers'' laboratory'), ('19', '190001', 'no', 'Landbrukets laboratorium'),
    ('19', '190001', 'sv', 'Lantbrukets laboratorium'),
    ('19', '190002', 'en', 'Nordisk Analyse'), ('19', '190002', 'no', 'Nordisk Analyse'),
    ('19', '190002', 'sv', 'Nordisk Analyse'),
    ('20', '200001', 'en', 'Plot'), ('20', '200001', 'no', 'Rute'), ('20', '200001', 'sv', 'Ruta'),
    ('20', '200002', 'en', 'Treatment'), ('20', '200002', 'no', 'Ledd'), ('20', '200002', 'sv', 'Led'),
    ('22', '220001', 'en', 'Grain'), ('22', '220001', 'no', 'Korn'), ('22', '220001', 'sv', 'Kärna'),
    ('22', '220002', 'en', 'Straw'), ('22', '220002', 'no', 'Halm'), ('22', '220002', 'sv', 'Halm'),
    ('31', '310001', 'en', 'Spring'), ('31', '310001', 'no', 'Vår'), ('31', '310001', 'sv', 'Vår'),
    ('31', '310002', 'en', 'Autumn'), ('31', '310002', 'no', 'Høst'), ('31', '310002', 'sv', 'Höst'),
    ('33', '330001', 'en', 'National trial'), ('33', '330001', 'no', 'Landsforsøk'), ('33', '330001', 'sv', 'Riksförsök'),
    ('33', '330002', 'en', 'Demonstration'), ('33', '330002', 'no', 'Demonstrasjon'), ('33', '330002', 'sv', 'Demonstration');
