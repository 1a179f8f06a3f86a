-- The planned date is named as the windows label it ("Planlagt dato"), not as the executed date:
-- a kept change and a refusal of it say which of the two dates it is.
UPDATE language_strings SET text = 'Planlagt dato'
    WHERE languageid = 'da' AND application_module = 'AppServer' AND text_name = 'field.dato1';
UPDATE language_strings SET text = 'Planned date'
    WHERE languageid = 'en' AND application_module = 'AppServer' AND text_name = 'field.dato1';
UPDATE language_strings SET text = 'Planlagt dato'
    WHERE languageid = 'no' AND application_module = 'AppServer' AND text_name = 'field.dato1';
UPDATE language_strings SET text = 'Planerat datum'
    WHERE languageid = 'sv' AND application_module = 'AppServer' AND text_name = 'field.dato1';

-- What a restart could not keep is said, never reported as kept.
INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'dtmCommon', 'string.restartNotKept', 'Disse ændringer kunne ikke gemmes og er tabt: %1'),
    ('en', 'dtmCommon', 'string.restartNotKept', 'These changes could not be kept and are lost: %1'),
    ('no', 'dtmCommon', 'string.restartNotKept', 'Disse endringene kunne ikke lagres og er tapt: %1'),
    ('sv', 'dtmCommon', 'string.restartNotKept', 'Dessa ändringar kunde inte sparas och har gått förlorade: %1');
