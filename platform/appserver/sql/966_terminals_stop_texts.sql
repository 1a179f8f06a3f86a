-- An exchange that stopped says what became of the terminal's readings and files, and a lost
-- connection to the server in the person's words.
INSERT OR REPLACE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'frmUpdateHT', 'string.msgRegistreringerGemt', 'Håndterminalens registreringer er gemt i databasen.'),
    ('en', 'frmUpdateHT', 'string.msgRegistreringerGemt', 'The handheld terminal''s registrations are stored in the database.'),
    ('no', 'frmUpdateHT', 'string.msgRegistreringerGemt', 'Håndterminalens registreringer er lagret i databasen.'),
    ('sv', 'frmUpdateHT', 'string.msgRegistreringerGemt', 'Handterminalens registreringar är sparade i databasen.'),
    ('da', 'frmUpdateHT', 'string.msgTerminalBeholderFiler', 'Håndterminalen beholder sine filer. Opdater den igen: det, der allerede er gemt, gemmes ikke igen.'),
    ('en', 'frmUpdateHT', 'string.msgTerminalBeholderFiler', 'The handheld terminal keeps its files. Update it again: what is already stored is not stored again.'),
    ('no', 'frmUpdateHT', 'string.msgTerminalBeholderFiler', 'Håndterminalen beholder filene sine. Oppdater den igjen: det som allerede er lagret, lagres ikke på nytt.'),
    ('sv', 'frmUpdateHT', 'string.msgTerminalBeholderFiler', 'Handterminalen behåller sina filer. Uppdatera den igen: det som redan är sparat sparas inte igen.'),
    ('da', 'frmUpdateHT', 'string.msgServerForbindelseTabt', 'Forbindelsen til serveren er afbrudt.'),
    ('en', 'frmUpdateHT', 'string.msgServerForbindelseTabt', 'The connection to the server is lost.'),
    ('no', 'frmUpdateHT', 'string.msgServerForbindelseTabt', 'Forbindelsen til serveren er brutt.'),
    ('sv', 'frmUpdateHT', 'string.msgServerForbindelseTabt', 'Anslutningen till servern är bruten.');
