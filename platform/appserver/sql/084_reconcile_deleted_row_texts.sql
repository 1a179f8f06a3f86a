-- The message of a row another user deleted is the register's own sentence, word for word in
-- Danish ("nogle/alle"), with the others following it.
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
