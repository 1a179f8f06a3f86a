-- A weekly-plan move over another person's move, an activity row made by the client, and a note's
-- attachment another person changed while the dialog was open.
INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'AppServer', 'string.aktivitetFlyttetAfAnden', 'Aktiviteten er flyttet af en anden bruger, siden ugeplanen blev vist. Den er ikke flyttet igen; ugeplanen viser nu, hvad der er gemt.'),
    ('en', 'AppServer', 'string.aktivitetFlyttetAfAnden', 'The activity was moved by another user after the weekly plan was shown. It has not been moved again; the weekly plan now shows what is stored.'),
    ('no', 'AppServer', 'string.aktivitetFlyttetAfAnden', 'Aktiviteten er flyttet av en annen bruker etter at ukeplanen ble vist. Den er ikke flyttet igjen; ukeplanen viser nå det som er lagret.'),
    ('sv', 'AppServer', 'string.aktivitetFlyttetAfAnden', 'Aktiviteten har flyttats av en annan användare sedan veckoplanen visades. Den har inte flyttats igen; veckoplanen visar nu det som är sparat.'),
    ('da', 'AppServer', 'string.aktivitetKunEgenOprettes', 'Kun egne aktiviteter kan oprettes her.'),
    ('en', 'AppServer', 'string.aktivitetKunEgenOprettes', 'Only own activities can be created here.'),
    ('no', 'AppServer', 'string.aktivitetKunEgenOprettes', 'Bare egne aktiviteter kan opprettes her.'),
    ('sv', 'AppServer', 'string.aktivitetKunEgenOprettes', 'Endast egna aktiviteter kan skapas här.'),
    ('da', 'dlNotat', 'string.attachmentChangedMeanwhile', 'En anden bruger har ændret notatets vedhæftning, efter vinduet blev åbnet. Den er ikke ændret her; åbn notatet igen for at se den.'),
    ('en', 'dlNotat', 'string.attachmentChangedMeanwhile', 'Another user changed the note''s attachment after this window was opened. It has not been changed here; open the note again to see it.'),
    ('no', 'dlNotat', 'string.attachmentChangedMeanwhile', 'En annen bruker har endret notatets vedlegg etter at vinduet ble åpnet. Det er ikke endret her; åpne notatet igjen for å se det.'),
    ('sv', 'dlNotat', 'string.attachmentChangedMeanwhile', 'En annan användare har ändrat anteckningens bilaga efter att fönstret öppnades. Den har inte ändrats här; öppna anteckningen igen för att se den.');
