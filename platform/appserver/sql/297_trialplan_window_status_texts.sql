-- The trial-plan window's status line after the auto-save ("showid"), with the time of the save.
INSERT OR REPLACE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'frmTpMain', 'string.alleGemtKl', 'Alle ikke gemte ændringer sendt til server kl: %1'),
    ('en', 'frmTpMain', 'string.alleGemtKl', 'All unsaved changes sent to the server at %1'),
    ('no', 'frmTpMain', 'string.alleGemtKl', 'Alle ulagrede endringer sendt til serveren kl. %1'),
    ('sv', 'frmTpMain', 'string.alleGemtKl', 'Alla osparade ändringar skickade till servern kl. %1');
