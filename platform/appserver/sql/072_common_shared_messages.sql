-- Shared messages the program showed only by their keys outside Danish and English.

INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('no', 'global', 'string.ExternalExeNotePadStartUpProblem', 'Teksten kunne ikke vises i en editor.'),
    ('sv', 'global', 'string.ExternalExeNotePadStartUpProblem', 'Texten kunde inte visas i en editor.');
