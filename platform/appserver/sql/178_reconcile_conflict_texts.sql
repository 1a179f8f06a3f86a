-- The reconcile dialog's column of the values another user left on the server.
INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'ReconcileErrorForm', 'string.colKonflikt', 'Konfliktværdi'),
    ('en', 'ReconcileErrorForm', 'string.colKonflikt', 'Conflicting value'),
    ('no', 'ReconcileErrorForm', 'string.colKonflikt', 'Konfliktverdi'),
    ('sv', 'ReconcileErrorForm', 'string.colKonflikt', 'Konfliktvärde');
