-- Plan operations: which plan a later year's plan was extended from (a plan is in
-- the last year of its run when none was extended from it), and the deviation
-- reports of a plan's trials that are shown before the plan is copied.

ALTER TABLE planid ADD COLUMN forlaenget_fra INTEGER;

CREATE TABLE tp_afvigerrapport (id INTEGER PRIMARY KEY,
    planid_id INTEGER NOT NULL REFERENCES planid (id) ON DELETE CASCADE,
    SKET TEXT, AARSAG TEXT, LOESNING TEXT, INI TEXT);

-- The multi-year slurry plan of 2026 is the extension of the 2025 plan.
UPDATE planid SET forlaenget_fra = 9 WHERE id = 5;

INSERT INTO tp_afvigerrapport (planid_id, SKET, AARSAG, LOESNING, INI) VALUES
    (1, 'Såning udsat tre uger', 'Meget nedbør i oktober', 'Såtid noteret i forsøgets notater', 'JKH'),
    (1, 'Led 5 sået med forkert sort', 'Fejl ved ompakning af udsæd', 'Led 5 kasseret ved beregning', 'MLP');
