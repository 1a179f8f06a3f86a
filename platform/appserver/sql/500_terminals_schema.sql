-- Terminal exchange: what the register lacked for it, and the bookkeeping of
-- what terminals sent.

ALTER TABLE maalparm ADD COLUMN maal_nr INTEGER;
ALTER TABLE maalparm ADD COLUMN suptxt TEXT;
-- Last change of what a trial's terminal files are built from.
ALTER TABLE kardex ADD COLUMN ht_rettet TEXT;

-- What a terminal last sent for a parameter and was taken over: the same data
-- coming back again is not applied twice.
CREATE TABLE ht_applied (
    terminal_id INTEGER NOT NULL,
    maalparm_id INTEGER NOT NULL,
    digest      TEXT NOT NULL,
    applied     TEXT,
    PRIMARY KEY (terminal_id, maalparm_id)
);

-- Allowed values the terminal offers for a measurement parameter.
CREATE TABLE ht_tillad (lsnnr TEXT PRIMARY KEY, liste TEXT NOT NULL);

INSERT INTO server_settings (name, value) VALUES ('normHtRettet', '2025-01-01T00:00:00.000');

CREATE TRIGGER ht_maaltid_ins AFTER INSERT ON maaltid BEGIN
    UPDATE kardex SET ht_rettet = strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime') WHERE id = NEW.kardex_id;
END;
CREATE TRIGGER ht_maaltid_upd AFTER UPDATE ON maaltid BEGIN
    UPDATE kardex SET ht_rettet = strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime') WHERE id = NEW.kardex_id;
END;
CREATE TRIGGER ht_maaltid_del AFTER DELETE ON maaltid BEGIN
    UPDATE kardex SET ht_rettet = strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime') WHERE id = OLD.kardex_id;
END;
CREATE TRIGGER ht_maalparm_ins AFTER INSERT ON maalparm BEGIN
    UPDATE kardex SET ht_rettet = strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime') WHERE id = NEW.kardex_id;
END;
CREATE TRIGGER ht_maalparm_upd AFTER UPDATE ON maalparm BEGIN
    UPDATE kardex SET ht_rettet = strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime') WHERE id = NEW.kardex_id;
END;
CREATE TRIGGER ht_maalparm_del AFTER DELETE ON maalparm BEGIN
    UPDATE kardex SET ht_rettet = strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime') WHERE id = OLD.kardex_id;
END;
CREATE TRIGGER ht_design_ins AFTER INSERT ON design BEGIN
    UPDATE kardex SET ht_rettet = strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime') WHERE id = NEW.kardex_id;
END;
CREATE TRIGGER ht_design_upd AFTER UPDATE ON design BEGIN
    UPDATE kardex SET ht_rettet = strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime') WHERE id = NEW.kardex_id;
END;
CREATE TRIGGER ht_design_del AFTER DELETE ON design BEGIN
    UPDATE kardex SET ht_rettet = strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime') WHERE id = OLD.kardex_id;
END;

-- The exchange finds values by parameter and plot, parameters by time and times by trial.
CREATE INDEX IF NOT EXISTS ix_parcmaal_parm ON parcmaal (maalparm_id, INTNR);
CREATE INDEX IF NOT EXISTS ix_ledmaal_parm ON ledmaal (maalparm_id);
CREATE INDEX IF NOT EXISTS ix_forsmaal_parm ON forsmaal (maalparm_id);
CREATE INDEX IF NOT EXISTS ix_maalparm_time ON maalparm (maaltid_id);
CREATE INDEX IF NOT EXISTS ix_maalparm_trial ON maalparm (kardex_id);
CREATE INDEX IF NOT EXISTS ix_maaltid_trial ON maaltid (kardex_id);
CREATE INDEX IF NOT EXISTS ix_design_trial ON design (kardex_id);
