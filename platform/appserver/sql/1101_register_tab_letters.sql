-- Alt and the file menu's letter opens the file menu: no page tab of the register window takes a
-- letter one of its menus has.
UPDATE language_strings SET text = 'F&orsøgsbehandlinger'
    WHERE languageid = 'da' AND application_module = 'frmMain' AND text_name = 'tabForsBeh.caption';
UPDATE language_strings SET text = 'F&orsøksbehandlinger'
    WHERE languageid = 'no' AND application_module = 'frmMain' AND text_name = 'tabForsBeh.caption';
UPDATE language_strings SET text = 'A&nteckningar'
    WHERE languageid = 'sv' AND application_module = 'frmMain' AND text_name = 'tabNotater.caption';

-- The same for the unit's and the year's labels: no label takes a menu's or a tab's letter.
UPDATE language_strings SET text = 'Hø&står:'
    WHERE languageid = 'da' AND application_module = 'frmMain' AND text_name = 'lblHostaar.caption';
UPDATE language_strings SET text = 'Harvest &year:'
    WHERE languageid = 'en' AND application_module = 'frmMain' AND text_name = 'lblHostaar.caption';
UPDATE language_strings SET text = 'Hø&steår:'
    WHERE languageid = 'no' AND application_module = 'frmMain' AND text_name = 'lblHostaar.caption';
UPDATE language_strings SET text = 'Trial &unit:'
    WHERE languageid = 'en' AND application_module = 'frmMain' AND text_name = 'lblTvkNr.caption';
UPDATE language_strings SET text = 'Forsøks&enhet:'
    WHERE languageid = 'no' AND application_module = 'frmMain' AND text_name = 'lblTvkNr.caption';
UPDATE language_strings SET text = 'Försöks&enhet:'
    WHERE languageid = 'sv' AND application_module = 'frmMain' AND text_name = 'lblTvkNr.caption';
UPDATE language_strings SET text = 'Basic t&reatments'
    WHERE languageid = 'en' AND application_module = 'frmMain' AND text_name = 'tabGrundbehandlinger.caption';
