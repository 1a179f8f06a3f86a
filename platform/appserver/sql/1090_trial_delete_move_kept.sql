-- A trial's deletion or move kept at a lost connection: how the kept line names it, in four languages.
INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'frmMain', 'string.keptSletForsoeg', 'Forsøg slettet'),
    ('en', 'frmMain', 'string.keptSletForsoeg', 'Trial deleted'),
    ('no', 'frmMain', 'string.keptSletForsoeg', 'Forsøk slettet'),
    ('sv', 'frmMain', 'string.keptSletForsoeg', 'Försök raderat'),
    ('da', 'frmMain', 'string.keptFlytForsoeg', 'Forsøg flyttet til anden forsøgsenhed'),
    ('en', 'frmMain', 'string.keptFlytForsoeg', 'Trial moved to another trial unit'),
    ('no', 'frmMain', 'string.keptFlytForsoeg', 'Forsøk flyttet til annen forsøksenhet'),
    ('sv', 'frmMain', 'string.keptFlytForsoeg', 'Försök flyttat till annan försöksenhet'),
    ('da', 'frmMain', 'string.keptFlytForsoegWords', '%1 til forsøgsenhed %2'),
    ('en', 'frmMain', 'string.keptFlytForsoegWords', '%1 to trial unit %2'),
    ('no', 'frmMain', 'string.keptFlytForsoegWords', '%1 til forsøksenhet %2'),
    ('sv', 'frmMain', 'string.keptFlytForsoegWords', '%1 till försöksenhet %2');
-- A note's attachment changed after the connection was lost: nothing of it was kept, in four languages.
INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'dlNotat', 'string.attachmentNotKept', 'Forbindelsen til serveren blev afbrudt, før notatets vedhæftning blev ændret. Ændringen er ikke gemt og bevares ikke: vedhæft eller fjern filen igen, når du er logget på igen.'),
    ('en', 'dlNotat', 'string.attachmentNotKept', 'The connection to the server was lost before the note''s attachment was changed. The change is not saved and not kept: attach or remove the file again when you have signed in again.'),
    ('no', 'dlNotat', 'string.attachmentNotKept', 'Forbindelsen til serveren ble brutt før notatets vedlegg ble endret. Endringen er ikke lagret og blir ikke bevart: legg ved eller fjern filen igjen når du har logget på igjen.'),
    ('sv', 'dlNotat', 'string.attachmentNotKept', 'Anslutningen till servern bröts innan anteckningens bilaga ändrades. Ändringen är inte sparad och bevaras inte: bifoga eller ta bort filen igen när du har loggat in igen.');
-- A five-year or fifty-year form made as the connection was lost: how the kept line names it.
INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'frmMain', 'string.keptNyOrgStof', 'Femårsskema oprettet'),
    ('en', 'frmMain', 'string.keptNyOrgStof', 'Five-year form created'),
    ('no', 'frmMain', 'string.keptNyOrgStof', 'Femårsskjema opprettet'),
    ('sv', 'frmMain', 'string.keptNyOrgStof', 'Femårsformulär skapat'),
    ('da', 'frmMain', 'string.keptNyOrg50', 'Halvtredsårsskema oprettet'),
    ('en', 'frmMain', 'string.keptNyOrg50', 'Fifty-year form created'),
    ('no', 'frmMain', 'string.keptNyOrg50', 'Femtiårsskjema opprettet'),
    ('sv', 'frmMain', 'string.keptNyOrg50', 'Femtioårsformulär skapat');
-- A treatment time deleted or pasted as new as the connection was lost: how the kept line names it.
INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'frmMain', 'string.keptSletBehtid', 'Behandlingstid slettet'),
    ('en', 'frmMain', 'string.keptSletBehtid', 'Treatment time deleted'),
    ('no', 'frmMain', 'string.keptSletBehtid', 'Behandlingstid slettet'),
    ('sv', 'frmMain', 'string.keptSletBehtid', 'Behandlingstid raderad'),
    ('da', 'frmMain', 'string.keptIndsatBehtid', 'Behandlingstid indsat som ny'),
    ('en', 'frmMain', 'string.keptIndsatBehtid', 'Treatment time pasted as new'),
    ('no', 'frmMain', 'string.keptIndsatBehtid', 'Behandlingstid limt inn som ny'),
    ('sv', 'frmMain', 'string.keptIndsatBehtid', 'Behandlingstid inklistrad som ny');
