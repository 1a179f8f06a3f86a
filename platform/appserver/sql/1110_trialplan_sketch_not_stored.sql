-- A sketch whose save was cut off is not kept without its picture: the person is told to add it again.
INSERT OR REPLACE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'frSkitse', 'string.sketchNotStored', 'Skitsen "%1" blev ikke gemt. Tilføj den igen, når forbindelsen til serveren er der igen.'),
    ('en', 'frSkitse', 'string.sketchNotStored', 'The sketch "%1" was not stored. Add it again once the connection to the server is back.'),
    ('no', 'frSkitse', 'string.sketchNotStored', 'Skissen "%1" ble ikke lagret. Legg den til igjen når forbindelsen til serveren er tilbake.'),
    ('sv', 'frSkitse', 'string.sketchNotStored', 'Skissen "%1" sparades inte. Lägg till den igen när anslutningen till servern är tillbaka.');
