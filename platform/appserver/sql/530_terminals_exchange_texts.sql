-- Texts of the exchange window for trials left out of a build, the values taken over per
-- trial and a shortened note, in the four languages.

INSERT INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'frmUpdateHT', 'string.logForsoegIkkeSendt', 'Forsøg %s, %s sendes ikke til håndterminalen:'),
    ('da', 'frmUpdateHT', 'string.logVaerdierGemt', '%s værdier gemt i forsøg %s, %s'),
    ('da', 'frmUpdateHT', 'string.logNotatForkortet', 'Notatet havde %s tegn og er gemt forkortet til 1000 tegn'),
    ('en', 'frmUpdateHT', 'string.logForsoegIkkeSendt', 'Trial %s, %s is not sent to the handheld terminal:'),
    ('en', 'frmUpdateHT', 'string.logVaerdierGemt', '%s values saved in trial %s, %s'),
    ('en', 'frmUpdateHT', 'string.logNotatForkortet', 'The note had %s characters and was saved shortened to 1000'),
    ('no', 'frmUpdateHT', 'string.logForsoegIkkeSendt', 'Forsøk %s, %s sendes ikke til håndterminalen:'),
    ('no', 'frmUpdateHT', 'string.logVaerdierGemt', '%s verdier lagret i forsøk %s, %s'),
    ('no', 'frmUpdateHT', 'string.logNotatForkortet', 'Notatet hadde %s tegn og er lagret forkortet til 1000 tegn'),
    ('sv', 'frmUpdateHT', 'string.logForsoegIkkeSendt', 'Försök %s, %s skickas inte till handterminalen:'),
    ('sv', 'frmUpdateHT', 'string.logVaerdierGemt', '%s värden sparade i försök %s, %s'),
    ('sv', 'frmUpdateHT', 'string.logNotatForkortet', 'Anteckningen hade %s tecken och sparades förkortad till 1000 tecken');

-- The end of an exchange that left something behind, and the buttons that then show the
-- exchange logs and close the window.
INSERT INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'frmUpdateHT', 'string.msgOpdateretIkkeAlt',
     'Håndterminalen er opdateret, men ikke alt kom med: %1 registreringer afvist, %2 forsøg holdt tilbage - se loggen'),
    ('en', 'frmUpdateHT', 'string.msgOpdateretIkkeAlt',
     'The handheld terminal is updated, but not everything came through: %1 registrations refused, %2 trials held back - see the log'),
    ('no', 'frmUpdateHT', 'string.msgOpdateretIkkeAlt',
     'Håndterminalen er oppdatert, men ikke alt kom med: %1 registreringer avvist, %2 forsøk holdt tilbake - se loggen'),
    ('sv', 'frmUpdateHT', 'string.msgOpdateretIkkeAlt',
     'Handterminalen är uppdaterad, men allt kom inte med: %1 registreringar avvisade, %2 försök kvarhållna - se loggen'),
    ('da', 'frmUpdateHT', 'btnLuk.caption', '&Luk'),
    ('en', 'frmUpdateHT', 'btnLuk.caption', '&Close'),
    ('no', 'frmUpdateHT', 'btnLuk.caption', '&Lukk'),
    ('sv', 'frmUpdateHT', 'btnLuk.caption', '&Stäng'),
    ('da', 'frmUpdateHT', 'btnVisLog.caption', '&Vis log'),
    ('en', 'frmUpdateHT', 'btnVisLog.caption', '&Show log'),
    ('no', 'frmUpdateHT', 'btnVisLog.caption', '&Vis logg'),
    ('sv', 'frmUpdateHT', 'btnVisLog.caption', '&Visa logg');
