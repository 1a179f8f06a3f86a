-- A refused date names the pattern the date fields show (dd.mm.åååå, with the
-- user's separator), given as %3; the year letters of that pattern per language.

UPDATE language_strings SET text = '"%2" er ikke en gyldig dato i feltet "%1". Dato indtastes som %3.'
    WHERE languageid = 'da' AND application_module = 'global' AND text_name = 'string.feltIkkeEnDato';
UPDATE language_strings SET text = '"%2" is not a valid date in the field "%1". Enter a date as %3.'
    WHERE languageid = 'en' AND application_module = 'global' AND text_name = 'string.feltIkkeEnDato';
UPDATE language_strings SET text = '"%2" er ikke en gyldig dato i feltet "%1". Dato skrives som %3.'
    WHERE languageid = 'no' AND application_module = 'global' AND text_name = 'string.feltIkkeEnDato';
UPDATE language_strings SET text = '"%2" är inte ett giltigt datum i fältet "%1". Datum skrivs som %3.'
    WHERE languageid = 'sv' AND application_module = 'global' AND text_name = 'string.feltIkkeEnDato';

INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'global', 'string.datoAarBogstaver', 'åååå'),
    ('en', 'global', 'string.datoAarBogstaver', 'yyyy'),
    ('no', 'global', 'string.datoAarBogstaver', 'åååå'),
    ('sv', 'global', 'string.datoAarBogstaver', 'åååå');
