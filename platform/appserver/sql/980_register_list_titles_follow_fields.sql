-- The trial list's last two columns are the classification, then the trial unit (shown in series mode
-- only): each title follows its column's field.
UPDATE language_strings SET text = CASE languageid
        WHEN 'da' THEN 'Klassifikation' WHEN 'en' THEN 'Classification'
        WHEN 'no' THEN 'Klassifisering' WHEN 'sv' THEN 'Klassificering' END
    WHERE application_module = 'frmMain' AND text_name = 'grForslist.Columns[12].DisplayLabel';
UPDATE language_strings SET text = CASE languageid
        WHEN 'da' THEN 'Trivelsksenhed' WHEN 'en' THEN 'Trial unit'
        WHEN 'no' THEN 'Forsøksenhet' WHEN 'sv' THEN 'Försöksenhet' END
    WHERE application_module = 'frmMain' AND text_name = 'grForslist.Columns[13].DisplayLabel';
