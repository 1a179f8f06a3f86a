-- A save over a trial another user has moved to another terminal in the meantime.
INSERT INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'AppServer', 'string.htForsoegFlyttet', 'En anden bruger har flyttet forsøg %1 til håndterminal %2. Din ændring er ikke gemt endnu.'),
    ('en', 'AppServer', 'string.htForsoegFlyttet', 'Another user has moved trial %1 to handheld terminal %2. Your change is not saved yet.'),
    ('no', 'AppServer', 'string.htForsoegFlyttet', 'En annen bruker har flyttet forsøk %1 til håndterminal %2. Endringen din er ikke lagret ennå.'),
    ('sv', 'AppServer', 'string.htForsoegFlyttet', 'En annan användare har flyttat försök %1 till handterminal %2. Din ändring är inte sparad än.');
