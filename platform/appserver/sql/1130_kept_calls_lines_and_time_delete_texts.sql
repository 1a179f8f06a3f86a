-- The server's word when a treatment time is to be deleted that another person has changed since the
-- person's page read it, in the four languages.
INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'AppServer', 'string.forsbehChangedMeanwhile', 'En anden bruger har ændret behandlingstiden, efter at du hentede den. Den er ikke slettet: se den, som den er gemt nu, før du sletter den.'),
    ('en', 'AppServer', 'string.forsbehChangedMeanwhile', 'Another user has changed the treatment time since you read it. It was not deleted: look at it as it is stored now before you delete it.'),
    ('no', 'AppServer', 'string.forsbehChangedMeanwhile', 'En annen bruker har endret behandlingstiden etter at du hentet den. Den er ikke slettet: se på den slik den er lagret nå, før du sletter den.'),
    ('sv', 'AppServer', 'string.forsbehChangedMeanwhile', 'En annan användare har ändrat behandlingstiden sedan du hämtade den. Den är inte raderad: se på den som den är sparad nu innan du raderar den.');

-- A kept change its person dropped in the reconcile dialog: what its line says, also when the window
-- is opened again.
INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'global', 'string.fortrudt', 'Fortrudt'),
    ('en', 'global', 'string.fortrudt', 'Dropped'),
    ('no', 'global', 'string.fortrudt', 'Angret'),
    ('sv', 'global', 'string.fortrudt', 'Ångrad');

-- A trial's move kept at a lost connection: the unit it goes to, as its kept line names it.
INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'frmMain', 'string.keptTilForsoegsenhed', 'Forsøgsenhed %1'),
    ('en', 'frmMain', 'string.keptTilForsoegsenhed', 'Trial unit %1'),
    ('no', 'frmMain', 'string.keptTilForsoegsenhed', 'Forsøksenhet %1'),
    ('sv', 'frmMain', 'string.keptTilForsoegsenhed', 'Försöksenhet %1');
