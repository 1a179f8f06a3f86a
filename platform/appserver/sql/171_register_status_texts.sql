-- The register window's status bar in the four languages: the unit and year shown.
INSERT INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'frmMain', 'string.statusTvknrAar', 'Tvknr: %1, År %2'),
    ('en', 'frmMain', 'string.statusTvknrAar', 'Unit: %1, Year %2'),
    ('no', 'frmMain', 'string.statusTvknrAar', 'Fsknr: %1, År %2'),
    ('sv', 'frmMain', 'string.statusTvknrAar', 'Enhet: %1, År %2'),
    ('da', 'frmMain', 'string.statusAar', 'År %1'),
    ('en', 'frmMain', 'string.statusAar', 'Year %1'),
    ('no', 'frmMain', 'string.statusAar', 'År %1'),
    ('sv', 'frmMain', 'string.statusAar', 'År %1');
