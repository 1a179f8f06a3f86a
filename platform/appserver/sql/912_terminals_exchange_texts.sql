-- The end of an exchange that left something behind, each count in its own words (one
-- registration, one trial); a value the trial has no plot or treatment for; a parameter record
-- whose level is none; a terminal file cut short; a terminal another person deleted.
UPDATE language_strings SET text = 'Håndterminalen er opdateret, men ikke alt kom med: %1, %2 - se loggen'
    WHERE languageid = 'da' AND application_module = 'frmUpdateHT' AND text_name = 'string.msgOpdateretIkkeAlt';
UPDATE language_strings SET text = 'The handheld terminal is updated, but not everything came through: %1, %2 - see the log'
    WHERE languageid = 'en' AND application_module = 'frmUpdateHT' AND text_name = 'string.msgOpdateretIkkeAlt';
UPDATE language_strings SET text = 'Håndterminalen er oppdatert, men ikke alt kom med: %1, %2 - se loggen'
    WHERE languageid = 'no' AND application_module = 'frmUpdateHT' AND text_name = 'string.msgOpdateretIkkeAlt';
UPDATE language_strings SET text = 'Handterminalen är uppdaterad, men allt kom inte med: %1, %2 - se loggen'
    WHERE languageid = 'sv' AND application_module = 'frmUpdateHT' AND text_name = 'string.msgOpdateretIkkeAlt';

INSERT OR REPLACE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'frmUpdateHT', 'string.msgRegistreringerAfvist', '%1 registreringer afvist'),
    ('en', 'frmUpdateHT', 'string.msgRegistreringerAfvist', '%1 registrations refused'),
    ('no', 'frmUpdateHT', 'string.msgRegistreringerAfvist', '%1 registreringer avvist'),
    ('sv', 'frmUpdateHT', 'string.msgRegistreringerAfvist', '%1 registreringar avvisade'),
    ('da', 'frmUpdateHT', 'string.msgRegistreringerAfvist1', '%1 registrering afvist'),
    ('en', 'frmUpdateHT', 'string.msgRegistreringerAfvist1', '%1 registration refused'),
    ('no', 'frmUpdateHT', 'string.msgRegistreringerAfvist1', '%1 registrering avvist'),
    ('sv', 'frmUpdateHT', 'string.msgRegistreringerAfvist1', '%1 registrering avvisad'),
    ('da', 'frmUpdateHT', 'string.msgForsoegHoldtTilbage', '%1 forsøg holdt tilbage'),
    ('en', 'frmUpdateHT', 'string.msgForsoegHoldtTilbage', '%1 trials held back'),
    ('no', 'frmUpdateHT', 'string.msgForsoegHoldtTilbage', '%1 forsøk holdt tilbake'),
    ('sv', 'frmUpdateHT', 'string.msgForsoegHoldtTilbage', '%1 försök kvarhållna'),
    ('da', 'frmUpdateHT', 'string.msgForsoegHoldtTilbage1', '%1 forsøg holdt tilbage'),
    ('en', 'frmUpdateHT', 'string.msgForsoegHoldtTilbage1', '%1 trial held back'),
    ('no', 'frmUpdateHT', 'string.msgForsoegHoldtTilbage1', '%1 forsøk holdt tilbake'),
    ('sv', 'frmUpdateHT', 'string.msgForsoegHoldtTilbage1', '%1 försök kvarhållet'),
    ('da', 'frmUpdateHT', 'string.logVaerdiUdenEnhed', 'værdien %s er ikke gemt: forsøget har ikke dette nummer'),
    ('en', 'frmUpdateHT', 'string.logVaerdiUdenEnhed', 'the value %s was not saved: the trial has no such number'),
    ('no', 'frmUpdateHT', 'string.logVaerdiUdenEnhed', 'verdien %s er ikke lagret: forsøket har ikke dette nummeret'),
    ('sv', 'frmUpdateHT', 'string.logVaerdiUdenEnhed', 'värdet %s sparades inte: försöket har inte detta nummer'),
    ('da', 'frmUpdateHT', 'string.logNiveauUgyldigt', 'post %1: niveaukoden %2 er hverken forsøg (0), led (1) eller parcel (2)'),
    ('en', 'frmUpdateHT', 'string.logNiveauUgyldigt', 'record %1: the level code %2 is neither trial (0), treatment (1) nor plot (2)'),
    ('no', 'frmUpdateHT', 'string.logNiveauUgyldigt', 'post %1: nivåkoden %2 er verken forsøk (0), ledd (1) eller parsell (2)'),
    ('sv', 'frmUpdateHT', 'string.logNiveauUgyldigt', 'post %1: nivåkoden %2 är varken försök (0), led (1) eller parcell (2)'),
    ('da', 'frmUpdateHT', 'string.logVaerdierUdenParameter', 'værdierne af måletid %1, nr. %2 har ingen måleparameter i filen'),
    ('en', 'frmUpdateHT', 'string.logVaerdierUdenParameter', 'the values of measurement time %1, no. %2 have no measurement parameter in the file'),
    ('no', 'frmUpdateHT', 'string.logVaerdierUdenParameter', 'verdiene for måletid %1, nr. %2 har ingen måleparameter i filen'),
    ('sv', 'frmUpdateHT', 'string.logVaerdierUdenParameter', 'värdena för mättid %1, nr %2 har ingen mätparameter i filen'),
    ('da', 'frmUpdateHT', 'string.htfPostAfkortet', 'I %1 er den sidste post afkortet: %2 bytes efter den sidste hele post (%3 bytes)'),
    ('en', 'frmUpdateHT', 'string.htfPostAfkortet', 'In %1 the last record is cut short: %2 bytes after the last whole record (%3 bytes)'),
    ('no', 'frmUpdateHT', 'string.htfPostAfkortet', 'I %1 er den siste posten avkortet: %2 byte etter den siste hele posten (%3 byte)'),
    ('sv', 'frmUpdateHT', 'string.htfPostAfkortet', 'I %1 är den sista posten avkortad: %2 byte efter den sista hela posten (%3 byte)'),
    ('da', 'frmUpdateHT', 'string.htfSupAfkortet', 'Den supplerende tekst ved position %1 ligger efter slutningen af sin fil på %2 bytes: filen er afkortet'),
    ('en', 'frmUpdateHT', 'string.htfSupAfkortet', 'The supplementary text at offset %1 lies past the end of its file of %2 bytes: the file is cut short'),
    ('no', 'frmUpdateHT', 'string.htfSupAfkortet', 'Den supplerende teksten ved posisjon %1 ligger etter slutten av filen på %2 byte: filen er avkortet'),
    ('sv', 'frmUpdateHT', 'string.htfSupAfkortet', 'Den kompletterande texten vid position %1 ligger efter slutet av sin fil på %2 byte: filen är avkortad'),
    ('da', 'frmHtLists', 'string.terminalFindesIkke', 'Håndterminalen "%s" findes ikke længere. Listen over håndterminaler er opdateret.'),
    ('en', 'frmHtLists', 'string.terminalFindesIkke', 'The handheld terminal "%s" no longer exists. The list of terminals has been updated.'),
    ('no', 'frmHtLists', 'string.terminalFindesIkke', 'Håndterminalen "%s" finnes ikke lenger. Listen over håndterminaler er oppdatert.'),
    ('sv', 'frmHtLists', 'string.terminalFindesIkke', 'Handdatorn "%s" finns inte längre. Listan över handdatorer är uppdaterad.');

-- The serial number's column head as the register's list names it.
UPDATE language_strings SET text = 'Lnr.' WHERE languageid IN ('no', 'sv') AND text_name IN
    ('grdInTerminal.Columns[2].Title.Caption', 'grdNotInTerminal.Columns[2].Title.Caption') AND application_module = 'frmHtLists';
UPDATE language_strings SET text = 'Lnr.' WHERE languageid IN ('no', 'sv') AND text_name = 'grdDetail.Columns[1].Title.Caption'
    AND application_module = 'frmLog';
