-- The norm editor's refusal of a weight that is not a number, in the four languages.

INSERT INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'frmNormEdit', 'string.ikkeEtTal', '"%1" er ikke et gyldigt tal.'),
    ('en', 'frmNormEdit', 'string.ikkeEtTal', '"%1" is not a valid number.'),
    ('no', 'frmNormEdit', 'string.ikkeEtTal', '"%1" er ikke et gyldig tall.'),
    ('sv', 'frmNormEdit', 'string.ikkeEtTal', '"%1" är inte ett giltigt tal.');
