-- The basic-treatment page asks before a paste overwrites a form in its own words.
UPDATE language_strings SET text = 'Indsættelse overskriver nuværende data ?.'
    WHERE languageid = 'da' AND application_module = 'frameGb' AND text_name = 'string.askPaste';
