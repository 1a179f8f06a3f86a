-- A plan's harvest year, crop, plan type and series number the server refuses, in all four languages.

INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'AppServer', 'string.ikkeHoestaar', 'Ikke et høstår: %1'),
    ('en', 'AppServer', 'string.ikkeHoestaar', 'Not a harvest year: %1'),
    ('no', 'AppServer', 'string.ikkeHoestaar', 'Ikke et høsteår: %1'),
    ('sv', 'AppServer', 'string.ikkeHoestaar', 'Inte ett skördeår: %1'),
    ('da', 'AppServer', 'string.ikkeAfgroede', 'Ikke en afgrøde: %1'),
    ('en', 'AppServer', 'string.ikkeAfgroede', 'Not a crop: %1'),
    ('no', 'AppServer', 'string.ikkeAfgroede', 'Ikke en vekst: %1'),
    ('sv', 'AppServer', 'string.ikkeAfgroede', 'Inte en gröda: %1'),
    ('da', 'AppServer', 'string.ikkePlantype', 'Ikke en plantype: %1'),
    ('en', 'AppServer', 'string.ikkePlantype', 'Not a plan type: %1'),
    ('no', 'AppServer', 'string.ikkePlantype', 'Ikke en plantype: %1'),
    ('sv', 'AppServer', 'string.ikkePlantype', 'Inte en plantyp: %1'),
    ('da', 'AppServer', 'string.ikkeSerienr', 'Ikke et serienummer: %1'),
    ('en', 'AppServer', 'string.ikkeSerienr', 'Not a series number: %1'),
    ('no', 'AppServer', 'string.ikkeSerienr', 'Ikke et serienummer: %1'),
    ('sv', 'AppServer', 'string.ikkeSerienr', 'Inte ett serienummer: %1');
