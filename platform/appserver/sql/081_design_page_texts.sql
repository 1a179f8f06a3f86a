-- The design page's numbering choices and its design memo as the window's
-- translation meets them by name, in all four languages: the memo starts empty
-- (the page writes the design into it), the choices read as the page's texts.

INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'frameDs', 'memDesign.text', ''),
    ('en', 'frameDs', 'memDesign.text', ''),
    ('no', 'frameDs', 'memDesign.text', ''),
    ('sv', 'frameDs', 'memDesign.text', ''),
    ('da', 'frameDs', 'RadioButtonUdenRuteNr.caption', 'Uden rute nr.'),
    ('en', 'frameDs', 'RadioButtonUdenRuteNr.caption', 'Without route no.'),
    ('no', 'frameDs', 'RadioButtonUdenRuteNr.caption', 'Uten rutenr.'),
    ('sv', 'frameDs', 'RadioButtonUdenRuteNr.caption', 'Utan rutnr.'),
    ('da', 'frameDs', 'RadioButtonMedInternNr.caption', 'Med intern nr.'),
    ('en', 'frameDs', 'RadioButtonMedInternNr.caption', 'With internal no.'),
    ('no', 'frameDs', 'RadioButtonMedInternNr.caption', 'Med internt nr.'),
    ('sv', 'frameDs', 'RadioButtonMedInternNr.caption', 'Med internt nr.'),
    ('da', 'frameDs', 'RadioButtonMedRuteNr.caption', 'Med rute nr.'),
    ('en', 'frameDs', 'RadioButtonMedRuteNr.caption', 'With route no.'),
    ('no', 'frameDs', 'RadioButtonMedRuteNr.caption', 'Med rutenr.'),
    ('sv', 'frameDs', 'RadioButtonMedRuteNr.caption', 'Med rutnr.'),
    ('da', 'frameDs', 'RadioButtonMedUdenVaernNr.caption', 'Med uden værn nr.'),
    ('en', 'frameDs', 'RadioButtonMedUdenVaernNr.caption', 'With no. without guards'),
    ('no', 'frameDs', 'RadioButtonMedUdenVaernNr.caption', 'Med nr. uten vern'),
    ('sv', 'frameDs', 'RadioButtonMedUdenVaernNr.caption', 'Med nr. utan skydd');
