-- The refusal of a planned stage or date over the one an activity takes from the trial plan.

INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'AppServer', 'string.aktivitetFraPlan', 'Aktivitetens %1 kan ikke ændres, da stadie eller dato kommer fra forsøgsplanen. Flyt i stedet aktiviteten et antal uger.'),
    ('en', 'AppServer', 'string.aktivitetFraPlan', 'The activity''s %1 cannot be changed, as its stage or date comes from the trial plan. Move the activity by a number of weeks instead.'),
    ('no', 'AppServer', 'string.aktivitetFraPlan', 'Aktivitetens %1 kan ikke endres, da stadium eller dato kommer fra forsøksplanen. Flytt i stedet aktiviteten et antall uker.'),
    ('sv', 'AppServer', 'string.aktivitetFraPlan', 'Aktivitetens %1 kan inte ändras eftersom stadium eller datum kommer från försöksplanen. Flytta i stället aktiviteten ett antal veckor.');

-- The refusal of deleting an activity that is not the person's own.
INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'AppServer', 'string.aktivitetIkkeEgen', 'Kun egne aktiviteter kan slettes. Aktiviteter fra målinger og behandlinger følger dem.'),
    ('en', 'AppServer', 'string.aktivitetIkkeEgen', 'Only your own activities can be deleted. Activities from measurements and treatments go with them.'),
    ('no', 'AppServer', 'string.aktivitetIkkeEgen', 'Bare egne aktiviteter kan slettes. Aktiviteter fra målinger og behandlinger følger dem.'),
    ('sv', 'AppServer', 'string.aktivitetIkkeEgen', 'Endast egna aktiviteter kan tas bort. Aktiviteter från mätningar och behandlingar följer dem.');
