-- The parameter picker's code column and the product picker's "all groups" item in all four languages.

INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'frmNorm07', 'string.colKode', 'Kode'),
    ('en', 'frmNorm07', 'string.colKode', 'Code'),
    ('no', 'frmNorm07', 'string.colKode', 'Kode'),
    ('sv', 'frmNorm07', 'string.colKode', 'Kod'),
    ('da', 'frmNorm03_06', 'string.<All>', '<Alle>'),
    ('en', 'frmNorm03_06', 'string.<All>', '<All>'),
    ('no', 'frmNorm03_06', 'string.<All>', '<Alle>'),
    ('sv', 'frmNorm03_06', 'string.<All>', '<Alla>');

-- The test menu's plug-in check.
INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'frmMain', 'TestPluginAction.caption', 'Tjek at plugin integration fungerer'),
    ('en', 'frmMain', 'TestPluginAction.caption', 'Check that the plug-in integration works'),
    ('no', 'frmMain', 'TestPluginAction.caption', 'Sjekk at plugin-integrasjonen virker'),
    ('sv', 'frmMain', 'TestPluginAction.caption', 'Kontrollera att plugin-integrationen fungerar'),
    ('da', 'frmMain', 'string.ingenTestPlugin', 'Der er ikke installeret noget test-plugin, så plugin integrationen kan ikke tjekkes.'),
    ('en', 'frmMain', 'string.ingenTestPlugin', 'No test plug-in is installed, so the plug-in integration cannot be checked.'),
    ('no', 'frmMain', 'string.ingenTestPlugin', 'Det er ikke installert noen test-plugin, så plugin-integrasjonen kan ikke sjekkes.'),
    ('sv', 'frmMain', 'string.ingenTestPlugin', 'Inget test-plugin är installerat, så plugin-integrationen kan inte kontrolleras.');
