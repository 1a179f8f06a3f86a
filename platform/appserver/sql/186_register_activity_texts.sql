-- The refusal of a planned stage or date over the one an activity takes from the trial plan.

INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'AppServer', 'string.aktivitetFraPlan', 'Aktivitetens %1 kan ikke ændres, da stadie eller dato kommer fra forsøgsplanen. Flyt i stedet aktiviteten et antal uger.'),
    ('en', 'AppServer', 'string.aktivitetFraPlan', 'The activity''s %1 cannot be changed, as its stage or date comes from the trial plan. Move the activity by a number of weeks instead.'),
    ('no', 'AppServer', 'string.aktivitetFraPlan', 'Aktivitetens %1 kan ikke endres, da stadium eller dato kommer fra forsøksplanen. Flytt i stedet aktiviteten et antall uker.'),
    ('sv', 'AppServer', 'string.aktivitetFraPlan', 'Aktivitetens %1 kan inte ändras eftersom stadium eller datum kommer från försöksplanen. Flytta i stället aktiviteten ett antal veckor.');
