-- The browser window's messages when a browser command fails, and the question of the key that
-- browses to another address, in the four languages.
INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'frmPrintBrowser', 'string.printingFailed', 'Den valgte funktion kunne ikke udføres. Det kan skyldes, at din Internet Explorer ikke er korrekt installeret. Vi anbefaler, at du installerer Internet Explorer version 5.5 eller nyere.'),
    ('en', 'frmPrintBrowser', 'string.printingFailed', 'The chosen function could not be carried out. Your Internet Explorer may not be installed correctly. We recommend that you install Internet Explorer version 5.5 or newer.'),
    ('no', 'frmPrintBrowser', 'string.printingFailed', 'Den valgte funksjonen kunne ikke utføres. Det kan skyldes at Internet Explorer ikke er riktig installert. Vi anbefaler at du installerer Internet Explorer versjon 5.5 eller nyere.'),
    ('sv', 'frmPrintBrowser', 'string.printingFailed', 'Den valda funktionen kunde inte utföras. Det kan bero på att Internet Explorer inte är korrekt installerad. Vi rekommenderar att du installerar Internet Explorer version 5.5 eller senare.'),
    ('da', 'frmPrintBrowser', 'string.printingSystemError', 'Fejl i udskriftssystemet: "%1"'),
    ('en', 'frmPrintBrowser', 'string.printingSystemError', 'Printing system error: "%1"'),
    ('no', 'frmPrintBrowser', 'string.printingSystemError', 'Feil i utskriftssystemet: "%1"'),
    ('sv', 'frmPrintBrowser', 'string.printingSystemError', 'Fel i utskriftssystemet: "%1"'),
    ('da', 'frmPrintBrowser', 'string.browseToUrl', 'Gå til adresse'),
    ('en', 'frmPrintBrowser', 'string.browseToUrl', 'Browse to url'),
    ('no', 'frmPrintBrowser', 'string.browseToUrl', 'Gå til adresse'),
    ('sv', 'frmPrintBrowser', 'string.browseToUrl', 'Gå till adress'),
    ('da', 'frmPrintBrowser', 'string.enterNewUrl', 'Skriv den nye adresse'),
    ('en', 'frmPrintBrowser', 'string.enterNewUrl', 'Enter new url'),
    ('no', 'frmPrintBrowser', 'string.enterNewUrl', 'Skriv inn den nye adressen'),
    ('sv', 'frmPrintBrowser', 'string.enterNewUrl', 'Skriv den nya adressen');
