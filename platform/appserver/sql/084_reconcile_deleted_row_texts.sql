-- The reconcile message of a row another user deleted is the register's own sentence, word for
-- word in Danish ("nogle/alle"), the others following it; the row the dialog is about; a print
-- that waits for a save that did not go through.
UPDATE language_strings SET text = CASE languageid
    WHEN 'da' THEN 'En anden bruger har slettet de data du har forsøgt at ændre. Derfor går nogle/alle dine ændringer tabt.'
    WHEN 'en' THEN 'Another user has deleted the data you tried to change. Therefore some/all of your changes are lost.'
    WHEN 'no' THEN 'En annen bruker har slettet dataene du har prøvd å endre. Derfor går noen/alle endringene dine tapt.'
    WHEN 'sv' THEN 'En annan användare har tagit bort de data du har försökt ändra. Därför går några/alla dina ändringar förlorade.'
    ELSE text END
WHERE application_module = 'ReconcileErrorForm' AND text_name = 'string.andenBrugerHarSlettet';

-- The reconcile dialog names the row the values belong to.
INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'ReconcileErrorForm', 'lblRowCaption.caption', 'Gælder:'),
    ('en', 'ReconcileErrorForm', 'lblRowCaption.caption', 'Applies to:'),
    ('no', 'ReconcileErrorForm', 'lblRowCaption.caption', 'Gjelder:'),
    ('sv', 'ReconcileErrorForm', 'lblRowCaption.caption', 'Gäller:');

-- A print asked for while the page's changes could not be saved.
INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'frmMain', 'string.udskriftIkkeGemt', 'Der er ikke udskrevet, fordi ændringerne på siden ikke er gemt.'),
    ('en', 'frmMain', 'string.udskriftIkkeGemt', 'Nothing was printed, because the changes on the page are not saved.'),
    ('no', 'frmMain', 'string.udskriftIkkeGemt', 'Det er ikke skrevet ut, fordi endringene på siden ikke er lagret.'),
    ('sv', 'frmMain', 'string.udskriftIkkeGemt', 'Ingenting har skrivits ut, eftersom ändringarna på sidan inte är sparade.');
