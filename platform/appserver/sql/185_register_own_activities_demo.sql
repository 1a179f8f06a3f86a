-- Own activities of the demo trials are of the own-activity type, as the ones a person adds:
-- the weekly plan deletes and edits them as such.
UPDATE aktivitet SET Type = 'A' WHERE Type = 'E';
