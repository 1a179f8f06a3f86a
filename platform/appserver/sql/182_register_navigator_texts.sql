-- The hints of the register window's trial navigator.
INSERT OR REPLACE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'frmMain', 'string.navFirst', 'Første forsøg'),
    ('en', 'frmMain', 'string.navFirst', 'First trial'),
    ('no', 'frmMain', 'string.navFirst', 'Første forsøk'),
    ('sv', 'frmMain', 'string.navFirst', 'Första försöket'),
    ('da', 'frmMain', 'string.navPrior', 'Forrige forsøg'),
    ('en', 'frmMain', 'string.navPrior', 'Previous trial'),
    ('no', 'frmMain', 'string.navPrior', 'Forrige forsøk'),
    ('sv', 'frmMain', 'string.navPrior', 'Föregående försök'),
    ('da', 'frmMain', 'string.navNext', 'Næste forsøg'),
    ('en', 'frmMain', 'string.navNext', 'Next trial'),
    ('no', 'frmMain', 'string.navNext', 'Neste forsøk'),
    ('sv', 'frmMain', 'string.navNext', 'Nästa försök'),
    ('da', 'frmMain', 'string.navLast', 'Sidste forsøg'),
    ('en', 'frmMain', 'string.navLast', 'Last trial'),
    ('no', 'frmMain', 'string.navLast', 'Siste forsøk'),
    ('sv', 'frmMain', 'string.navLast', 'Sista försöket');
