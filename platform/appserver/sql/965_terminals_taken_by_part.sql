-- What was taken over of a parameter from a terminal, part by part: the digest of its own
-- fields (digest), of its note, and its values as the terminal sent them ([[unit, value], ...]).
-- A part sent again changes nothing; a new reading makes only itself new.
ALTER TABLE ht_applied ADD COLUMN note_digest TEXT;
ALTER TABLE ht_applied ADD COLUMN vaerdier TEXT;
-- Digests of whole parameters compare with nothing any more.
DELETE FROM ht_applied;

-- A value changed on the PC marks its trial's terminal files changed. The exchange's own update
-- stamps the trial once at its end: while it writes (a row in ht_update_running, inside its
-- transaction, so no other connection sees it) the value triggers leave the trial alone.
CREATE TABLE ht_update_running (terminal_id INTEGER NOT NULL);
DROP TRIGGER ht_forsmaal_vaerdi;
DROP TRIGGER ht_ledmaal_vaerdi;
DROP TRIGGER ht_parcmaal_vaerdi;
CREATE TRIGGER ht_forsmaal_vaerdi AFTER UPDATE OF VAERDI ON forsmaal
WHEN NEW.VAERDI IS NOT OLD.VAERDI AND NOT EXISTS (SELECT 1 FROM ht_update_running) BEGIN
    UPDATE kardex SET ht_rettet = strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime')
        WHERE id = (SELECT kardex_id FROM maalparm WHERE id = NEW.maalparm_id);
END;
CREATE TRIGGER ht_ledmaal_vaerdi AFTER UPDATE OF VAERDI ON ledmaal
WHEN NEW.VAERDI IS NOT OLD.VAERDI AND NOT EXISTS (SELECT 1 FROM ht_update_running) BEGIN
    UPDATE kardex SET ht_rettet = strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime')
        WHERE id = (SELECT kardex_id FROM maalparm WHERE id = NEW.maalparm_id);
END;
CREATE TRIGGER ht_parcmaal_vaerdi AFTER UPDATE OF VAERDI ON parcmaal
WHEN NEW.VAERDI IS NOT OLD.VAERDI AND NOT EXISTS (SELECT 1 FROM ht_update_running) BEGIN
    UPDATE kardex SET ht_rettet = strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime')
        WHERE id = (SELECT kardex_id FROM maalparm WHERE id = NEW.maalparm_id);
END;
