-- Texts of the trial-plan pages that had none in the user's language.
INSERT OR REPLACE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'frSkitse', 'string.sketchNotFoundAfterSave', 'Skitsen "%1" blev ikke fundet, efter den blev gemt.'),
    ('en', 'frSkitse', 'string.sketchNotFoundAfterSave', 'The sketch "%1" was not found after it was saved.'),
    ('no', 'frSkitse', 'string.sketchNotFoundAfterSave', 'Skissen "%1" ble ikke funnet etter at den ble lagret.'),
    ('sv', 'frSkitse', 'string.sketchNotFoundAfterSave', 'Skissen "%1" hittades inte efter att den sparades.'),
    ('da', 'frSkitse', 'string.sketchContentNotOpened', 'Indholdet af skitsen "%1" kunne ikke åbnes.'),
    ('en', 'frSkitse', 'string.sketchContentNotOpened', 'The content of the sketch "%1" could not be opened.'),
    ('no', 'frSkitse', 'string.sketchContentNotOpened', 'Innholdet i skissen "%1" kunne ikke åpnes.'),
    ('sv', 'frSkitse', 'string.sketchContentNotOpened', 'Innehållet i skissen "%1" kunde inte öppnas.');
