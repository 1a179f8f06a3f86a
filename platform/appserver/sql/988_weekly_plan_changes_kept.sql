-- The weekly plan's moves and status changes are made on what the person's list showed: a row another
-- person moved, changed or deleted meanwhile is told in words.
INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'frameUgeplan', 'string.aktivitetFlyttetAfAnden', 'Aktiviteten er flyttet af en anden bruger, siden ugeplanen blev vist. Den er ikke flyttet igen; ugeplanen viser nu, hvad der er gemt.'),
    ('en', 'frameUgeplan', 'string.aktivitetFlyttetAfAnden', 'The activity was moved by another user after the weekly plan was shown. It has not been moved again; the weekly plan now shows what is stored.'),
    ('no', 'frameUgeplan', 'string.aktivitetFlyttetAfAnden', 'Aktiviteten er flyttet av en annen bruker etter at ukeplanen ble vist. Den er ikke flyttet igjen; ukeplanen viser nå det som er lagret.'),
    ('sv', 'frameUgeplan', 'string.aktivitetFlyttetAfAnden', 'Aktiviteten har flyttats av en annan användare sedan veckoplanen visades. Den har inte flyttats igen; veckoplanen visar nu det som är sparat.'),
    ('da', 'frameUgeplan', 'string.aktivitetAendretAfAnden', 'Aktiviteten er ændret eller slettet af en anden bruger, siden ugeplanen blev vist. Den er ikke ændret her; ugeplanen viser nu, hvad der er gemt.'),
    ('en', 'frameUgeplan', 'string.aktivitetAendretAfAnden', 'The activity was changed or deleted by another user after the weekly plan was shown. It has not been changed here; the weekly plan now shows what is stored.'),
    ('no', 'frameUgeplan', 'string.aktivitetAendretAfAnden', 'Aktiviteten er endret eller slettet av en annen bruker etter at ukeplanen ble vist. Den er ikke endret her; ukeplanen viser nå det som er lagret.'),
    ('sv', 'frameUgeplan', 'string.aktivitetAendretAfAnden', 'Aktiviteten har ändrats eller tagits bort av en annan användare sedan veckoplanen visades. Den har inte ändrats här; veckoplanen visar nu det som är sparat.');
