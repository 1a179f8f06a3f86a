-- Texts of keys the windows ask for, in the four languages: no session shows a key or a default
-- written into the program.
INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'dlDesignGuide', 'string.kunTalIFelt', 'I "%1" kan kun skrives et tal (cifre og ét decimaltegn): "%2" er ikke skrevet.'),
    ('en', 'dlDesignGuide', 'string.kunTalIFelt', 'Only a number (digits and one decimal sign) can be typed in "%1": "%2" was not typed.'),
    ('no', 'dlDesignGuide', 'string.kunTalIFelt', 'I "%1" kan bare skrives et tall (sifre og ett desimaltegn): "%2" er ikke skrevet.'),
    ('sv', 'dlDesignGuide', 'string.kunTalIFelt', 'I "%1" kan bara ett tal skrivas (siffror och ett decimaltecken): "%2" skrevs inte.'),
    ('da', 'frameFb', 'string.behnr', 'Beh. nr.'),
    ('en', 'frameFb', 'string.behnr', 'Treatm. no.'),
    ('no', 'frameFb', 'string.behnr', 'Beh. nr.'),
    ('sv', 'frameFb', 'string.behnr', 'Beh. nr.'),
    ('da', 'frameFb', 'string.forsoegsbehandlinger', 'Forsøgsbehandlinger'),
    ('en', 'frameFb', 'string.forsoegsbehandlinger', 'Trial treatments'),
    ('no', 'frameFb', 'string.forsoegsbehandlinger', 'Forsøksbehandlinger'),
    ('sv', 'frameFb', 'string.forsoegsbehandlinger', 'Försöksbehandlingar'),
    ('da', 'frameFb', 'string.norm13AddCaption', 'Tilføj behandlingstid'),
    ('en', 'frameFb', 'string.norm13AddCaption', 'Add treatment time'),
    ('no', 'frameFb', 'string.norm13AddCaption', 'Legg til behandlingstid'),
    ('sv', 'frameFb', 'string.norm13AddCaption', 'Lägg till behandlingstid'),
    ('da', 'frmTpMain', 'string.keptLed', 'Led'),
    ('en', 'frmTpMain', 'string.keptLed', 'Level'),
    ('no', 'frmTpMain', 'string.keptLed', 'Ledd'),
    ('sv', 'frmTpMain', 'string.keptLed', 'Led'),
    ('da', 'frmTpMain', 'string.keptBehNr', 'Beh. nr'),
    ('en', 'frmTpMain', 'string.keptBehNr', 'Treatm. no.'),
    ('no', 'frmTpMain', 'string.keptBehNr', 'Beh. nr'),
    ('sv', 'frmTpMain', 'string.keptBehNr', 'Beh. nr'),
    ('da', 'frmTpMain', 'string.keptTid', 'Tid'),
    ('en', 'frmTpMain', 'string.keptTid', 'Time'),
    ('no', 'frmTpMain', 'string.keptTid', 'Tid'),
    ('sv', 'frmTpMain', 'string.keptTid', 'Tid'),
    ('da', 'frmTpMain', 'string.keptMaaleparameter', 'Måleparameter'),
    ('en', 'frmTpMain', 'string.keptMaaleparameter', 'Measured parameter'),
    ('no', 'frmTpMain', 'string.keptMaaleparameter', 'Måleparameter'),
    ('sv', 'frmTpMain', 'string.keptMaaleparameter', 'Mätparameter'),
    ('da', 'dtmCommon', 'string.afgroedeIkkeFundet', 'Afgrøde ikke fundet: %1'),
    ('en', 'dtmCommon', 'string.afgroedeIkkeFundet', 'Crop not found: %1'),
    ('no', 'dtmCommon', 'string.afgroedeIkkeFundet', 'Fant ikke kulturen: %1'),
    ('sv', 'dtmCommon', 'string.afgroedeIkkeFundet', 'Grödan hittades inte: %1'),
    ('da', 'global', 'string.designIkkeDannet', 'Designbiblioteket kunne ikke danne et design%1'),
    ('en', 'global', 'string.designIkkeDannet', 'The design library could not make a design%1'),
    ('no', 'global', 'string.designIkkeDannet', 'Designbiblioteket kunne ikke lage et design%1'),
    ('sv', 'global', 'string.designIkkeDannet', 'Designbiblioteket kunde inte skapa en design%1');

-- The server's refusal of a parameter measured twice at one time.
INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'AppServer', 'string.parameterAlleredeMaalt', 'Måleparameteren %1 måles allerede på denne måletid.'),
    ('en', 'AppServer', 'string.parameterAlleredeMaalt', 'The parameter %1 is already measured at this time.'),
    ('no', 'AppServer', 'string.parameterAlleredeMaalt', 'Måleparameteren %1 måles allerede på dette måletidspunktet.'),
    ('sv', 'AppServer', 'string.parameterAlleredeMaalt', 'Mätparametern %1 mäts redan vid denna mättid.'),
    ('da', 'AppServer', 'field.kardex_id', 'Forsøg'),
    ('en', 'AppServer', 'field.kardex_id', 'Trial'),
    ('no', 'AppServer', 'field.kardex_id', 'Forsøk'),
    ('sv', 'AppServer', 'field.kardex_id', 'Försök');

-- The reconcile dialog's "abort" choice and its cancel button are two words in every language.
UPDATE language_strings SET text = CASE languageid WHEN 'no' THEN 'Avslutt' ELSE 'Avsluta' END
    WHERE languageid IN ('no', 'sv') AND application_module = 'ReconcileErrorForm' AND text_name = 'rbAbort.caption';

-- A connection.ini that cannot be used: said in the session's language, and that the program ends.
INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'dtmCommon', 'string.connectionIniPort', 'Filen %1 mangler eller angiver ikke et gyldigt portnummer til serveren ("%2").'),
    ('en', 'dtmCommon', 'string.connectionIniPort', 'The file %1 is missing or does not give a valid port number of the server ("%2").'),
    ('no', 'dtmCommon', 'string.connectionIniPort', 'Filen %1 mangler eller angir ikke et gyldig portnummer til serveren ("%2").'),
    ('sv', 'dtmCommon', 'string.connectionIniPort', 'Filen %1 saknas eller anger inte ett giltigt portnummer till servern ("%2").'),
    ('da', 'LoginHandler', 'string.programEnds', 'Fennaro lukkes.'),
    ('en', 'LoginHandler', 'string.programEnds', 'Fennaro closes.'),
    ('no', 'LoginHandler', 'string.programEnds', 'Fennaro lukkes.'),
    ('sv', 'LoginHandler', 'string.programEnds', 'Fennaro stängs.');
