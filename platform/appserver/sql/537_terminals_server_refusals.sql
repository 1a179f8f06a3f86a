-- The terminal methods' last refusals in the session's language: a level number the value
-- rows do not know, and a measurement parameter of another trial, named by its code and name
-- and the trial by its plan number.

INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'AppServer', 'string.htNiveaunrUgyldigt', 'Niveaunummeret %1 er hverken 1 (forsøg), 2 (led) eller 3 (parcel)'),
    ('da', 'AppServer', 'string.htParameterIkkeIForsoeg', 'Måleparameteren %1 hører ikke til forsøg %2'),
    ('en', 'AppServer', 'string.htNiveaunrUgyldigt', 'The level number %1 is neither 1 (trial), 2 (treatment) nor 3 (plot)'),
    ('en', 'AppServer', 'string.htParameterIkkeIForsoeg', 'The measurement parameter %1 does not belong to trial %2'),
    ('no', 'AppServer', 'string.htNiveaunrUgyldigt', 'Nivånummeret %1 er verken 1 (forsøk), 2 (ledd) eller 3 (parsell)'),
    ('no', 'AppServer', 'string.htParameterIkkeIForsoeg', 'Måleparameteren %1 hører ikke til forsøk %2'),
    ('sv', 'AppServer', 'string.htNiveaunrUgyldigt', 'Nivånumret %1 är varken 1 (försök), 2 (led) eller 3 (parcell)'),
    ('sv', 'AppServer', 'string.htParameterIkkeIForsoeg', 'Mätparametern %1 hör inte till försök %2');
