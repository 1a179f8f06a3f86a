-- How a new norm item cut off by a lost connection is named in the kept changes, in all four languages.
INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'frmNormEdit', 'string.keptNewItem', 'Nyt normemne'),
    ('en', 'frmNormEdit', 'string.keptNewItem', 'New norm item'),
    ('no', 'frmNormEdit', 'string.keptNewItem', 'Nytt normelement'),
    ('sv', 'frmNormEdit', 'string.keptNewItem', 'Ny normpost');
