-- The server's word when a trial is to be deleted that has approved parts or measurement
-- parameters stored since the person's list was read, in the four languages.
INSERT INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'AppServer', 'string.deleteApprovedMeanwhile', 'Forsøget har nu godkendte dele eller måleparametre, som en anden bruger har gemt. Opdater listen for at se dem.'),
    ('en', 'AppServer', 'string.deleteApprovedMeanwhile', 'The trial now has approved parts or measurement parameters that another user has saved. Refresh the list to see them.'),
    ('no', 'AppServer', 'string.deleteApprovedMeanwhile', 'Forsøket har nå godkjente deler eller måleparametre som en annen bruker har lagret. Oppdater listen for å se dem.'),
    ('sv', 'AppServer', 'string.deleteApprovedMeanwhile', 'Försöket har nu godkända delar eller mätparametrar som en annan användare har sparat. Uppdatera listan för att se dem.');

-- The server's word when a trial is to be moved that another person has moved to another unit since
-- the person's list was read.
INSERT INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'AppServer', 'string.movedMeanwhile', 'En anden bruger har flyttet forsøget til forsøgsenhed %1. Opdater listen for at se det.'),
    ('en', 'AppServer', 'string.movedMeanwhile', 'Another user has moved the trial to trial unit %1. Refresh the list to see it.'),
    ('no', 'AppServer', 'string.movedMeanwhile', 'En annen bruker har flyttet forsøket til forsøksenhet %1. Oppdater listen for å se det.'),
    ('sv', 'AppServer', 'string.movedMeanwhile', 'En annan användare har flyttat försöket till försöksenhet %1. Uppdatera listan för att se det.');
