-- The norm module's words when the database does not store a save, and how a kept line names a code the
-- page's list does not hold, in all four languages.
INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'AppServer', 'string.normAendringerIkkeGemt', 'Ændringerne kunne ikke gemmes.'),
    ('en', 'AppServer', 'string.normAendringerIkkeGemt', 'The changes could not be saved.'),
    ('no', 'AppServer', 'string.normAendringerIkkeGemt', 'Endringene kunne ikke lagres.'),
    ('sv', 'AppServer', 'string.normAendringerIkkeGemt', 'Ändringarna kunde inte sparas.'),
    ('da', 'AppServer', 'string.normNytIkkeGemt', 'Det nye normemne kunne ikke gemmes.'),
    ('en', 'AppServer', 'string.normNytIkkeGemt', 'The new item could not be saved.'),
    ('no', 'AppServer', 'string.normNytIkkeGemt', 'Det nye normelementet kunne ikke lagres.'),
    ('sv', 'AppServer', 'string.normNytIkkeGemt', 'Den nya normposten kunde inte sparas.'),
    ('da', 'AppServer', 'string.normIngenTransaktion', 'Databasen kunne ikke begynde at gemme. Prøv igen.'),
    ('en', 'AppServer', 'string.normIngenTransaktion', 'The database could not begin to save. Please try again.'),
    ('no', 'AppServer', 'string.normIngenTransaktion', 'Databasen kunne ikke begynne å lagre. Prøv igjen.'),
    ('sv', 'AppServer', 'string.normIngenTransaktion', 'Databasen kunde inte börja spara. Försök igen.'),
    ('da', 'global', 'string.kodeIkkeIListen', '%1 (findes ikke i listen)'),
    ('en', 'global', 'string.kodeIkkeIListen', '%1 (not in the list)'),
    ('no', 'global', 'string.kodeIkkeIListen', '%1 (finnes ikke i listen)'),
    ('sv', 'global', 'string.kodeIkkeIListen', '%1 (finns inte i listan)');

-- A check box's value in a kept line.
INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'global', 'string.ja', 'Ja'),
    ('en', 'global', 'string.ja', 'Yes'),
    ('no', 'global', 'string.ja', 'Ja'),
    ('sv', 'global', 'string.ja', 'Ja'),
    ('da', 'global', 'string.nej', 'Nej'),
    ('en', 'global', 'string.nej', 'No'),
    ('no', 'global', 'string.nej', 'Nei'),
    ('sv', 'global', 'string.nej', 'Nej');
