-- A design file's import kept at a lost connection: how the kept line names it, what the design tab tells its
-- person, and the heading of the technical line of a refused file, in four languages.
INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'frameDs', 'string.keptDesignImport', 'Design importeret fra fil'),
    ('en', 'frameDs', 'string.keptDesignImport', 'Design imported from file'),
    ('no', 'frameDs', 'string.keptDesignImport', 'Design importert fra fil'),
    ('sv', 'frameDs', 'string.keptDesignImport', 'Design importerad från fil'),
    ('da', 'frameDesign', 'string.importForbindelseBevaret', 'Forbindelsen til serveren blev afbrudt under importen af designet. Importen er bevaret og tilbydes dig igen, når du logger på; den gemmes kun én gang.'),
    ('en', 'frameDesign', 'string.importForbindelseBevaret', 'The connection to the server was lost while the design was being imported. The import is kept and offered to you again when you sign in; it is stored only once.'),
    ('no', 'frameDesign', 'string.importForbindelseBevaret', 'Forbindelsen til serveren ble brutt under importen av designet. Importen er bevart og tilbys deg igjen når du logger på; den lagres bare én gang.'),
    ('sv', 'frameDesign', 'string.importForbindelseBevaret', 'Anslutningen till servern bröts under importen av designen. Importen är bevarad och erbjuds dig igen när du loggar in; den sparas bara en gång.'),
    ('da', 'AppServer', 'string.importTekniskMeddelelse', 'Teknisk meddelelse:'),
    ('en', 'AppServer', 'string.importTekniskMeddelelse', 'Technical message:'),
    ('no', 'AppServer', 'string.importTekniskMeddelelse', 'Teknisk melding:'),
    ('sv', 'AppServer', 'string.importTekniskMeddelelse', 'Teknisk meddelande:');
