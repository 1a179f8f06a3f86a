-- A measured value changed on the PC changes the trial's terminal files: the terminal holds
-- the values of its unfinished parameters, and gets the new one at the next exchange.
CREATE TRIGGER ht_forsmaal_vaerdi AFTER UPDATE OF VAERDI ON forsmaal WHEN NEW.VAERDI IS NOT OLD.VAERDI BEGIN
    UPDATE kardex SET ht_rettet = strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime')
        WHERE id = (SELECT kardex_id FROM maalparm WHERE id = NEW.maalparm_id);
END;
CREATE TRIGGER ht_ledmaal_vaerdi AFTER UPDATE OF VAERDI ON ledmaal WHEN NEW.VAERDI IS NOT OLD.VAERDI BEGIN
    UPDATE kardex SET ht_rettet = strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime')
        WHERE id = (SELECT kardex_id FROM maalparm WHERE id = NEW.maalparm_id);
END;
CREATE TRIGGER ht_parcmaal_vaerdi AFTER UPDATE OF VAERDI ON parcmaal WHEN NEW.VAERDI IS NOT OLD.VAERDI BEGIN
    UPDATE kardex SET ht_rettet = strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime')
        WHERE id = (SELECT kardex_id FROM maalparm WHERE id = NEW.maalparm_id);
END;

-- The values a terminal was last given, by value row (level F, L or P and the row's id):
-- one it sends back unchanged is not taken over, so a value changed on the PC meanwhile stays.
CREATE TABLE ht_sent (
    terminal_id INTEGER NOT NULL,
    kardex_id   INTEGER NOT NULL,
    maalparm_id INTEGER NOT NULL,
    niveau      TEXT NOT NULL,
    row_id      INTEGER NOT NULL,
    vaerdi      REAL,
    PRIMARY KEY (niveau, row_id, terminal_id)
);
CREATE INDEX ix_ht_sent_parm ON ht_sent (maalparm_id, niveau, terminal_id);

-- Nothing of it outlives its terminal, parameter or value row.
CREATE TRIGGER ht_sent_terminal_del AFTER DELETE ON terminaler BEGIN
    DELETE FROM ht_sent WHERE terminal_id = OLD.id;
END;
CREATE TRIGGER ht_sent_maalparm_del AFTER DELETE ON maalparm BEGIN
    DELETE FROM ht_sent WHERE maalparm_id = OLD.id;
END;
CREATE TRIGGER ht_sent_forsmaal_del AFTER DELETE ON forsmaal BEGIN
    DELETE FROM ht_sent WHERE niveau = 'F' AND row_id = OLD.id;
END;
CREATE TRIGGER ht_sent_ledmaal_del AFTER DELETE ON ledmaal BEGIN
    DELETE FROM ht_sent WHERE niveau = 'L' AND row_id = OLD.id;
END;
CREATE TRIGGER ht_sent_parcmaal_del AFTER DELETE ON parcmaal BEGIN
    DELETE FROM ht_sent WHERE niveau = 'P' AND row_id = OLD.id;
END;
