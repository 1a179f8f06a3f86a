-- Texts of a design stored in one call (the wizard's result, a transformation, each on the
-- layout its person saw): the server's refusals and the design tab's words, in four languages.
INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'AppServer', 'string.designRunConflict', 'En anden bruger har ændret forsøgets design, efter du åbnede wizarden.'),
    ('en', 'AppServer', 'string.designRunConflict', 'Another user changed the trial''s design after you opened the wizard.'),
    ('no', 'AppServer', 'string.designRunConflict', 'En annen bruker har endret forsøkets design etter at du åpnet veiviseren.'),
    ('sv', 'AppServer', 'string.designRunConflict', 'En annan användare har ändrat försökets design efter att du öppnade guiden.'),
    ('da', 'AppServer', 'string.designRunBadValue', 'Designet fra wizarden har en ugyldig værdi i %1.'),
    ('en', 'AppServer', 'string.designRunBadValue', 'The design from the wizard has an invalid value in %1.'),
    ('no', 'AppServer', 'string.designRunBadValue', 'Designet fra veiviseren har en ugyldig verdi i %1.'),
    ('sv', 'AppServer', 'string.designRunBadValue', 'Designen från guiden har ett ogiltigt värde i %1.'),
    ('da', 'AppServer', 'string.transformLayoutChanged', 'En anden bruger har ændret forsøgets parceller, efter du åbnede designomformningen. Intet er ændret.'),
    ('en', 'AppServer', 'string.transformLayoutChanged', 'Another user changed the trial''s plots after you opened the design transformation. Nothing was changed.'),
    ('no', 'AppServer', 'string.transformLayoutChanged', 'En annen bruker har endret forsøkets parseller etter at du åpnet designomformingen. Ingenting er endret.'),
    ('sv', 'AppServer', 'string.transformLayoutChanged', 'En annan användare har ändrat försökets parceller efter att du öppnade designomformningen. Ingenting har ändrats.'),
    ('da', 'frameDs', 'string.wizardIkkeGemt', 'Intet af designet fra wizarden er gemt. Siden viser nu forsøgets gemte design.'),
    ('en', 'frameDs', 'string.wizardIkkeGemt', 'Nothing of the design from the wizard was saved. The page now shows the trial''s saved design.'),
    ('no', 'frameDs', 'string.wizardIkkeGemt', 'Ingenting av designet fra veiviseren er lagret. Siden viser nå forsøkets lagrede design.'),
    ('sv', 'frameDs', 'string.wizardIkkeGemt', 'Inget av designen från guiden har sparats. Sidan visar nu försökets sparade design.'),
    ('da', 'frameDs', 'string.wizardForbindelseTabt', 'Forbindelsen til serveren blev afbrudt, mens designet fra wizarden blev gemt. Det er gemt helt eller slet ikke: se forsøgets design, når Fennaro er startet igen.'),
    ('en', 'frameDs', 'string.wizardForbindelseTabt', 'The connection to the server was lost while the design from the wizard was being saved. It is saved whole or not at all: look at the trial''s design when Fennaro has started again.'),
    ('no', 'frameDs', 'string.wizardForbindelseTabt', 'Forbindelsen til serveren ble brutt mens designet fra veiviseren ble lagret. Det er lagret helt eller ikke i det hele tatt: se forsøkets design når Fennaro er startet igjen.'),
    ('sv', 'frameDs', 'string.wizardForbindelseTabt', 'Anslutningen till servern bröts medan designen från guiden sparades. Den är sparad helt eller inte alls: titta på försökets design när Fennaro har startat igen.');
