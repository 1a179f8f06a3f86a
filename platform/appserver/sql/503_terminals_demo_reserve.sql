-- A second terminal of unit 11 that holds a trial of 2025, so the unit's
-- earlier year has an assignment too.
INSERT INTO terminaler (id, tvk_nr, nr, navn) VALUES (19, 11, 19, 'Håndterminal Reserve');
INSERT INTO forsoeg_terminal (kardex_id, terminal_id, present) VALUES (2, 19, 0);
