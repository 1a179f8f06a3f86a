-- Texts the server sends a person (refusals, log lines), in all four languages. The server
-- reads them under the module "AppServer" in the session's text language (kit::text).

INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'AppServer', 'string.staleRow', 'Posten findes ikke længere eller er ændret af en anden bruger'),
    ('en', 'AppServer', 'string.staleRow', 'The record no longer exists or was changed by another user'),
    ('no', 'AppServer', 'string.staleRow', 'Posten finnes ikke lenger eller er endret av en annen bruker'),
    ('sv', 'AppServer', 'string.staleRow', 'Posten finns inte längre eller har ändrats av en annan användare');
