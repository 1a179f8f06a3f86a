-- Groups of the register's demo products for the basic-treatment group lookup.
INSERT INTO midler_group (group_id) VALUES (6), (7), (8);

INSERT INTO midler_group_text (group_id, language_id, display_text) VALUES
    (6, 1, 'Handelsgødning'), (6, 2, 'Mineral fertilisers'), (6, 3, 'Handelsgjødsel'), (6, 4, 'Handelsgödsel'),
    (7, 1, 'Organisk gødning'), (7, 2, 'Organic manure'), (7, 3, 'Husdyrgjødsel'), (7, 4, 'Stallgödsel'),
    (8, 1, 'Andre løsninger'), (8, 2, 'Other measures'), (8, 3, 'Andre tiltak'), (8, 4, 'Andra åtgärder');

INSERT INTO norm_lsnnr_midler_group (lsnnr, group_id) VALUES
    ('030001', 6), ('030002', 6), ('040001', 7), ('040002', 7),
    ('050001', 1), ('050002', 2), ('050003', 3), ('050004', 2), ('060001', 8);
