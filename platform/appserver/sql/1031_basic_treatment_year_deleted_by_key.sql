-- A year of the five-year organic form deleted with Ctrl+Delete is asked about first, in four languages.
INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'frameGb', 'string.askDeleteRecord', 'Slet post?'),
    ('en', 'frameGb', 'string.askDeleteRecord', 'Delete record?'),
    ('no', 'frameGb', 'string.askDeleteRecord', 'Slette post?'),
    ('sv', 'frameGb', 'string.askDeleteRecord', 'Radera post?');
