-- The window of changes kept at a lost connection: its title and the words of its lines.

INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'global', 'string.aendringerIkkeGemt', 'Ændringer, der ikke blev gemt'),
    ('en', 'global', 'string.aendringerIkkeGemt', 'Changes that were not saved'),
    ('no', 'global', 'string.aendringerIkkeGemt', 'Endringer som ikke ble lagret'),
    ('sv', 'global', 'string.aendringerIkkeGemt', 'Ändringar som inte sparades'),
    ('da', 'global', 'string.forsoeg', 'Forsøg'),
    ('en', 'global', 'string.forsoeg', 'Trial'),
    ('no', 'global', 'string.forsoeg', 'Forsøk'),
    ('sv', 'global', 'string.forsoeg', 'Försök'),
    ('da', 'global', 'string.nyRaekke', 'ny række'),
    ('en', 'global', 'string.nyRaekke', 'new row'),
    ('no', 'global', 'string.nyRaekke', 'ny rad'),
    ('sv', 'global', 'string.nyRaekke', 'ny rad');
