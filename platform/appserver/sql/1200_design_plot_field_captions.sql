-- The captions of the plot columns the design page writes (an error mark, a swap), so a kept or refused
-- change names them as a person reads them, in all four languages.
INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'AppServer', 'field.parctype', 'Parceltype'),
    ('en', 'AppServer', 'field.parctype', 'Plot type'),
    ('no', 'AppServer', 'field.parctype', 'Rutetype'),
    ('sv', 'AppServer', 'field.parctype', 'Ruttyp'),
    ('da', 'AppServer', 'field.delblok', 'Delblok'),
    ('en', 'AppServer', 'field.delblok', 'Mini-block'),
    ('no', 'AppServer', 'field.delblok', 'Delblokk'),
    ('sv', 'AppServer', 'field.delblok', 'Delblock'),
    ('da', 'AppServer', 'field.rutenr', 'Rute nr.'),
    ('en', 'AppServer', 'field.rutenr', 'Route no.'),
    ('no', 'AppServer', 'field.rutenr', 'Rutenr.'),
    ('sv', 'AppServer', 'field.rutenr', 'Rutnr.');
