-- The server's refusal of a change to a column its provider does not let a person write.

INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'AppServer', 'string.columnNotWritable', 'Du kan ikke ændre %1 her; ændringen er ikke gemt.'),
    ('en', 'AppServer', 'string.columnNotWritable', 'You cannot change %1 here; the change was not saved.'),
    ('no', 'AppServer', 'string.columnNotWritable', 'Du kan ikke endre %1 her; endringen er ikke lagret.'),
    ('sv', 'AppServer', 'string.columnNotWritable', 'Du kan inte ändra %1 här; ändringen har inte sparats.');
