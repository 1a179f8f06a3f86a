-- The foundation's own messages in every language: a version that cannot be read, an address that
-- is not a web address.

INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'frmLogin', 'string.serverVersionUnreadable', 'Serverens programversion "%1" kan ikke læses. Kontakt venligst support.'),
    ('en', 'frmLogin', 'string.serverVersionUnreadable', 'The server''s program version "%1" cannot be read. Please contact support.'),
    ('no', 'frmLogin', 'string.serverVersionUnreadable', 'Serverens programversjon "%1" kan ikke leses. Kontakt support.'),
    ('sv', 'frmLogin', 'string.serverVersionUnreadable', 'Serverns programversion "%1" kan inte läsas. Kontakta supporten.'),
    ('da', 'frmLogin', 'string.ownVersionUnreadable', 'Programmets version "%1" kan ikke læses.'),
    ('en', 'frmLogin', 'string.ownVersionUnreadable', 'The program''s version "%1" cannot be read.'),
    ('no', 'frmLogin', 'string.ownVersionUnreadable', 'Programmets versjon "%1" kan ikke leses.'),
    ('sv', 'frmLogin', 'string.ownVersionUnreadable', 'Programmets version "%1" kan inte läsas.'),
    ('da', 'global', 'string.ikkeWebadresse', 'Adressen "%1" er ikke en webadresse (http eller https) og åbnes ikke.'),
    ('en', 'global', 'string.ikkeWebadresse', 'The address "%1" is not a web address (http or https) and is not opened.'),
    ('no', 'global', 'string.ikkeWebadresse', 'Adressen "%1" er ikke en nettadresse (http eller https) og åpnes ikke.'),
    ('sv', 'global', 'string.ikkeWebadresse', 'Adressen "%1" är inte en webbadress (http eller https) och öppnas inte.');
