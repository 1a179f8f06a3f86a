-- Every norm text the demo shows exists in the four languages: the register's own lists
-- added after their first translations.
INSERT INTO reg_norm_text (norm, lsnnr, languageid, lsnbet) VALUES
    ('27', '270031', 'en', 'No manure'), ('27', '270031', 'no', 'Ingen husdyrgjødsel'),
    ('27', '270031', 'sv', 'Ingen stallgödsel'),
    ('27', '270032', 'en', 'Some manure'), ('27', '270032', 'no', 'Litt husdyrgjødsel'),
    ('27', '270032', 'sv', 'Lite stallgödsel'),
    ('27', '270033', 'en', 'Much manure'), ('27', '270033', 'no', 'Mye husdyrgjødsel'),
    ('27', '270033', 'sv', 'Mycket stallgödsel'),
    ('16', '160003', 'en', 'Trial with reservations'), ('16', '160003', 'no', 'Forsøk med forbehold'),
    ('16', '160003', 'sv', 'Försök med förbehåll'),
    ('SG', 'SG0001', 'en', 'Winter wheat'), ('SG', 'SG0001', 'no', 'Høsthvete'), ('SG', 'SG0001', 'sv', 'Höstvete'),
    ('SG', 'SG0002', 'en', 'Spring barley'), ('SG', 'SG0002', 'no', 'Vårbygg'), ('SG', 'SG0002', 'sv', 'Vårkorn');
