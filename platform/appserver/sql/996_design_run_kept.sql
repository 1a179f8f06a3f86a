-- A design wizard's result or a transformation kept at a lost connection: how the kept line names it, and what the
-- design tab tells its person, in four languages.
INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'frameDs', 'string.keptDesignRun', 'Design fra wizarden'),
    ('en', 'frameDs', 'string.keptDesignRun', 'Design from the wizard'),
    ('no', 'frameDs', 'string.keptDesignRun', 'Design fra veiviseren'),
    ('sv', 'frameDs', 'string.keptDesignRun', 'Design från guiden'),
    ('da', 'frameDs', 'string.keptDesignRunWords', '%1, %2 rækker, %3 parceller'),
    ('en', 'frameDs', 'string.keptDesignRunWords', '%1, %2 rows, %3 plots'),
    ('no', 'frameDs', 'string.keptDesignRunWords', '%1, %2 rekker, %3 parseller'),
    ('sv', 'frameDs', 'string.keptDesignRunWords', '%1, %2 rader, %3 parceller'),
    ('da', 'frameDs', 'string.wizardForbindelseBevaret', 'Forbindelsen til serveren blev afbrudt, mens designet fra wizarden blev gemt. Designet er bevaret og tilbydes dig igen, når du logger på; det gemmes kun én gang.'),
    ('en', 'frameDs', 'string.wizardForbindelseBevaret', 'The connection to the server was lost while the design from the wizard was being saved. The design is kept and offered to you again when you sign in; it is saved only once.'),
    ('no', 'frameDs', 'string.wizardForbindelseBevaret', 'Forbindelsen til serveren ble brutt mens designet fra veiviseren ble lagret. Designet er bevart og tilbys deg igjen når du logger på; det lagres bare én gang.'),
    ('sv', 'frameDs', 'string.wizardForbindelseBevaret', 'Anslutningen till servern bröts medan designen från guiden sparades. Designen är bevarad och erbjuds dig igen när du loggar in; den sparas bara en gång.'),
    ('da', 'frameDs', 'string.keptDesignTransform', 'Designomformning'),
    ('en', 'frameDs', 'string.keptDesignTransform', 'Design transformation'),
    ('no', 'frameDs', 'string.keptDesignTransform', 'Designomforming'),
    ('sv', 'frameDs', 'string.keptDesignTransform', 'Designomformning');
-- An import over a design another person stored after the importer's page read it is refused.
INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'AppServer', 'string.importLayoutChanged', 'En anden bruger har ændret forsøgets design, efter du åbnede det. Intet er importeret.'),
    ('en', 'AppServer', 'string.importLayoutChanged', 'Another user changed the trial''s design after you opened it. Nothing was imported.'),
    ('no', 'AppServer', 'string.importLayoutChanged', 'En annen bruker har endret forsøkets design etter at du åpnet det. Ingenting er importert.'),
    ('sv', 'AppServer', 'string.importLayoutChanged', 'En annan användare har ändrat försökets design efter att du öppnade den. Ingenting har importerats.');
