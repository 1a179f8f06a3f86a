-- The transformation wizard says why 0 is refused: the size is at least 1.
INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'DesignTransformation', 'string.mindstEn', 'Angiv et helt tal på mindst 1.'),
    ('en', 'DesignTransformation', 'string.mindstEn', 'Enter a whole number of at least 1.'),
    ('no', 'DesignTransformation', 'string.mindstEn', 'Angi et heltall på minst 1.'),
    ('sv', 'DesignTransformation', 'string.mindstEn', 'Ange ett heltal på minst 1.');
