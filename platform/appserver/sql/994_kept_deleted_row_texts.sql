-- A row deleted before the connection was lost, as the kept changes' lines name it.

INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'global', 'string.raekkeSlettet', 'række slettet'),
    ('en', 'global', 'string.raekkeSlettet', 'row deleted'),
    ('no', 'global', 'string.raekkeSlettet', 'rad slettet'),
    ('sv', 'global', 'string.raekkeSlettet', 'rad borttagen');
