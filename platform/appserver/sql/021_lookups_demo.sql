-- Demo rows of the display lookups. Languages: 1 da, 2 en, 3 no, 4 sv;
-- countries: 1 DK, 2 NO, 3 SE.

INSERT INTO forsoegstype (forsoegstype_id) VALUES (1), (2), (3), (4);

INSERT INTO forsoegstype_text (forsoegstype_id, language_id, country_id, display_text) VALUES
    (1, 1, 1, 'Landsforsøg'), (1, 2, 1, 'National trial'),
    (2, 1, 1, 'Lokalforsøg'), (2, 2, 1, 'Local trial'),
    (3, 1, 1, 'Demonstrationsforsøg'), (3, 2, 1, 'Demonstration trial'),
    (4, 1, 1, 'Sortsforsøg'), (4, 2, 1, 'Variety trial'),
    (1, 3, 2, 'Landsforsøk'), (1, 2, 2, 'National trial'),
    (2, 3, 2, 'Lokalt forsøk'), (2, 2, 2, 'Local trial'),
    (4, 3, 2, 'Sortsforsøk'), (4, 2, 2, 'Variety trial'),
    (1, 4, 3, 'Riksförsök'), (1, 2, 3, 'National trial'),
    (2, 4, 3, 'Lokalt försök'), (2, 2, 3, 'Local trial'),
    (4, 4, 3, 'Sortförsök'), (4, 2, 3, 'Variety trial');

INSERT INTO norm38_beregntype (beregntype_id) VALUES (1), (2), (3), (4);

INSERT INTO norm38_beregntype_text (beregntype_id, language_id, country_id, display_text) VALUES
    (1, 1, 1, 'Gennemsnit'), (1, 2, 1, 'Mean'),
    (2, 1, 1, 'Sum'), (2, 2, 1, 'Sum'),
    (3, 1, 1, 'Relativt til forholdstal'), (3, 2, 1, 'Relative to reference'),
    (4, 1, 1, 'Ingen beregning'), (4, 2, 1, 'No calculation'),
    (1, 3, 2, 'Gjennomsnitt'), (1, 2, 2, 'Mean'),
    (2, 3, 2, 'Sum'), (2, 2, 2, 'Sum'),
    (4, 3, 2, 'Ingen beregning'), (4, 2, 2, 'No calculation'),
    (1, 4, 3, 'Medelvärde'), (1, 2, 3, 'Mean'),
    (2, 4, 3, 'Summa'), (2, 2, 3, 'Sum'),
    (4, 4, 3, 'Ingen beräkning'), (4, 2, 3, 'No calculation');

INSERT INTO omraade (omraade_id, country_id, navn, unselectable) VALUES
    (1, 1, 'Nordjylland', 0),
    (2, 1, 'Midtjylland', 0),
    (3, 1, 'Syddanmark', 0),
    (4, 1, 'Sjælland', 0),
    (5, 1, 'Storstrøm (udgået)', 1),
    (6, 1, 'Bornholm', 0),
    (11, 2, 'Østlandet', 0),
    (12, 2, 'Vestlandet', 0),
    (13, 2, 'Trøndelag', 0),
    (21, 3, 'Skåne', 0),
    (22, 3, 'Västra Götaland', 0),
    (23, 3, 'Östergötland', 0);

INSERT INTO midler_group (group_id) VALUES (1), (2), (3), (4), (5);

INSERT INTO midler_group_text (group_id, language_id, display_text) VALUES
    (1, 1, 'Ukrudtsmidler'), (1, 2, 'Herbicides'), (1, 3, 'Ugrasmidler'), (1, 4, 'Ogräsmedel'),
    (2, 1, 'Svampemidler'), (2, 2, 'Fungicides'), (2, 3, 'Soppmidler'), (2, 4, 'Svampmedel'),
    (3, 1, 'Skadedyrsmidler'), (3, 2, 'Insecticides'), (3, 3, 'Skadedyrmidler'), (3, 4, 'Insektsmedel'),
    (4, 1, 'Vækstregulering'), (4, 2, 'Growth regulators'), (4, 3, 'Vekstregulering'), (4, 4, 'Tillväxtreglering'),
    (5, 1, 'Gødning'), (5, 2, 'Fertilisers'), (5, 3, 'Gjødsel'), (5, 4, 'Gödsel');

INSERT INTO norm_lsnnr_midler_group (lsnnr, group_id) VALUES
    ('1101', 1), ('1102', 1), ('1201', 2), ('1202', 2), ('1301', 3), ('1401', 4), ('1501', 5), ('1502', 5);

-- The crops' texts and feed codes are the norm editor's (301_normeditor_demo.sql).
