-- The level dialog's frame around its three levels.
INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'dlChangeNiveau', 'rgNiveau.caption', 'Niveau'),
    ('en', 'dlChangeNiveau', 'rgNiveau.caption', 'Level'),
    ('no', 'dlChangeNiveau', 'rgNiveau.caption', 'Nivå'),
    ('sv', 'dlChangeNiveau', 'rgNiveau.caption', 'Nivå');
