-- The server's word when a dose or a specification is to be deleted that another person has changed
-- since the person's page read it, in the four languages.
INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'AppServer', 'string.forsdosChangedMeanwhile', 'En anden bruger har ændret behandlingen, efter at du hentede den. Den er ikke slettet: se den, som den er gemt nu, før du sletter den.'),
    ('en', 'AppServer', 'string.forsdosChangedMeanwhile', 'Another user has changed the treatment since you read it. It was not deleted: look at it as it is stored now before you delete it.'),
    ('no', 'AppServer', 'string.forsdosChangedMeanwhile', 'En annen bruker har endret behandlingen etter at du hentet den. Den er ikke slettet: se på den slik den er lagret nå, før du sletter den.'),
    ('sv', 'AppServer', 'string.forsdosChangedMeanwhile', 'En annan användare har ändrat behandlingen sedan du hämtade den. Den är inte raderad: se på den som den är sparad nu innan du raderar den.'),
    ('da', 'AppServer', 'string.sekmidChangedMeanwhile', 'En anden bruger har ændret specificeringen af behandlingen, efter at du hentede den. Den er ikke slettet: se den, som den er gemt nu, før du sletter den.'),
    ('en', 'AppServer', 'string.sekmidChangedMeanwhile', 'Another user has changed the specification of the treatment since you read it. It was not deleted: look at it as it is stored now before you delete it.'),
    ('no', 'AppServer', 'string.sekmidChangedMeanwhile', 'En annen bruker har endret spesifiseringen av behandlingen etter at du hentet den. Den er ikke slettet: se på den slik den er lagret nå, før du sletter den.'),
    ('sv', 'AppServer', 'string.sekmidChangedMeanwhile', 'En annan användare har ändrat specificeringen av behandlingen sedan du hämtade den. Den är inte raderad: se på den som den är sparad nu innan du raderar den.');

-- A dose or a specification deleted as the connection was lost: how the kept line names it.
INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'frmMain', 'string.keptSletBehandling', 'Behandling slettet'),
    ('en', 'frmMain', 'string.keptSletBehandling', 'Treatment deleted'),
    ('no', 'frmMain', 'string.keptSletBehandling', 'Behandling slettet'),
    ('sv', 'frmMain', 'string.keptSletBehandling', 'Behandling raderad'),
    ('da', 'frmMain', 'string.keptSletSpecificering', 'Specificering af behandling slettet'),
    ('en', 'frmMain', 'string.keptSletSpecificering', 'Specification of treatment deleted'),
    ('no', 'frmMain', 'string.keptSletSpecificering', 'Spesifisering av behandling slettet'),
    ('sv', 'frmMain', 'string.keptSletSpecificering', 'Specificering av behandling raderad');

-- A dose or a specification added as the connection was lost: how the kept line names it.
INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'frmMain', 'string.keptNyBehandling', 'Behandling tilføjet'),
    ('en', 'frmMain', 'string.keptNyBehandling', 'Treatment added'),
    ('no', 'frmMain', 'string.keptNyBehandling', 'Behandling lagt til'),
    ('sv', 'frmMain', 'string.keptNyBehandling', 'Behandling tillagd'),
    ('da', 'frmMain', 'string.keptNySpecificering', 'Specificering af behandling tilføjet'),
    ('en', 'frmMain', 'string.keptNySpecificering', 'Specification of treatment added'),
    ('no', 'frmMain', 'string.keptNySpecificering', 'Spesifisering av behandling lagt til'),
    ('sv', 'frmMain', 'string.keptNySpecificering', 'Specificering av behandling tillagd');
