-- What the data layer itself refuses, in the four languages.
INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'global', 'string.dataReadOnly', 'Disse data kan kun læses og kan ikke ændres.'),
    ('en', 'global', 'string.dataReadOnly', 'These data are read-only and cannot be changed.'),
    ('no', 'global', 'string.dataReadOnly', 'Disse dataene kan bare leses og kan ikke endres.'),
    ('sv', 'global', 'string.dataReadOnly', 'Dessa data kan bara läsas och kan inte ändras.'),
    ('da', 'global', 'string.feltKanIkkeAendres', 'Feltet "%1" kan ikke ændres.'),
    ('en', 'global', 'string.feltKanIkkeAendres', 'The field "%1" cannot be changed.'),
    ('no', 'global', 'string.feltKanIkkeAendres', 'Feltet "%1" kan ikke endres.'),
    ('sv', 'global', 'string.feltKanIkkeAendres', 'Fältet "%1" kan inte ändras.'),
    ('da', 'global', 'string.feltTekstForLang', 'Teksten i feltet "%1" må højst være %2 tegn lang.'),
    ('en', 'global', 'string.feltTekstForLang', 'The text in the field "%1" may be at most %2 characters long.'),
    ('no', 'global', 'string.feltTekstForLang', 'Teksten i feltet "%1" kan være høyst %2 tegn lang.'),
    ('sv', 'global', 'string.feltTekstForLang', 'Texten i fältet "%1" får vara högst %2 tecken lång.');
