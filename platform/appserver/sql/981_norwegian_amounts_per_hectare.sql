-- Amounts are stored per hectare in every language: the Norwegian titles say so too.
UPDATE language_strings SET text = 'Pr. ha.'
    WHERE languageid = 'no' AND application_module = 'frameFb'
      AND text_name IN ('grFb.Columns[7].DisplayLabel', 'grFb.Columns[10].DisplayLabel');
UPDATE language_strings SET text = 'Mengde/ha'
    WHERE languageid = 'no' AND application_module = 'frameGb' AND text_name = 'grMarkbeh.Columns[3].DisplayLabel';
