-- The words of the dialog that tells of an error nobody expected, in the four languages.
INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'global', 'string.crashTechnicalInfo', 'Teknisk information, fejlrapport:'),
    ('en', 'global', 'string.crashTechnicalInfo', 'Technical info, bug report:'),
    ('no', 'global', 'string.crashTechnicalInfo', 'Teknisk informasjon, feilrapport:'),
    ('sv', 'global', 'string.crashTechnicalInfo', 'Teknisk information, felrapport:'),
    ('da', 'global', 'string.crashReportWritten', 'En rapport om fejlen (dens type, meddelelse, tidspunkt og programmets stak) er skrevet til filen %1.'),
    ('en', 'global', 'string.crashReportWritten', 'A report of this error (its type, message, time and the program''s stack) was written to the file %1.'),
    ('no', 'global', 'string.crashReportWritten', 'En rapport om feilen (type, melding, tidspunkt og programmets stakk) er skrevet til filen %1.'),
    ('sv', 'global', 'string.crashReportWritten', 'En rapport om felet (typ, meddelande, tidpunkt och programmets stack) har skrivits till filen %1.'),
    ('da', 'global', 'string.crashNothingSent', 'Intet er sendt. Send venligst filen til din support.'),
    ('en', 'global', 'string.crashNothingSent', 'Nothing was sent. Please send this file to your support contact.'),
    ('no', 'global', 'string.crashNothingSent', 'Ingenting er sendt. Send filen til brukerstøtten din.'),
    ('sv', 'global', 'string.crashNothingSent', 'Ingenting har skickats. Skicka filen till din support.'),
    ('da', 'global', 'string.crashReportNotWritten', 'Rapporten om fejlen kunne ikke skrives (%1). Intet er sendt. Fortæl venligst din support meddelelsen ovenfor.'),
    ('en', 'global', 'string.crashReportNotWritten', 'The report of this error could not be written (%1). Nothing was sent. Please tell your support contact the message above.'),
    ('no', 'global', 'string.crashReportNotWritten', 'Rapporten om feilen kunne ikke skrives (%1). Ingenting er sendt. Fortell brukerstøtten meldingen ovenfor.'),
    ('sv', 'global', 'string.crashReportNotWritten', 'Rapporten om felet kunde inte skrivas (%1). Ingenting har skickats. Berätta för din support om meddelandet ovan.');
