-- Refusals of the access policy's own views, in all four languages (kit::text).

INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'AppServer', 'string.kunAdministrator', 'Kun administratorer har adgang til dette.'),
    ('en', 'AppServer', 'string.kunAdministrator', 'Only administrators have access to this.'),
    ('no', 'AppServer', 'string.kunAdministrator', 'Bare administratorer har tilgang til dette.'),
    ('sv', 'AppServer', 'string.kunAdministrator', 'Endast administratörer har åtkomst till detta.');
