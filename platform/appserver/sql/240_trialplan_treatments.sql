-- A plan's treatments as their own tables: treatment (level of a factor), treatment
-- time, dose and specification. The flattened rows of the treatments page are a
-- view over them; tp_fb keeps the old shape for the plan copy and factor cut.
CREATE TABLE ledtxtp (id INTEGER PRIMARY KEY, planid_id INTEGER NOT NULL REFERENCES planid (id) ON DELETE CASCADE,
    FAKNR INTEGER NOT NULL, LEDNR INTEGER NOT NULL, AFPRSTAT TEXT, OPTMARK TEXT, AfgrNr TEXT, EAfgrNr TEXT);
CREATE TABLE forsbehp (id INTEGER PRIMARY KEY, ledtxtp_id INTEGER NOT NULL REFERENCES ledtxtp (id) ON DELETE CASCADE,
    BEH_NR INTEGER NOT NULL, STADIUM1 TEXT, STADIUM2 TEXT, DATO1 TEXT, behtidnr TEXT);
CREATE TABLE forsdosp (id INTEGER PRIMARY KEY, forsbehp_id INTEGER NOT NULL REFERENCES forsbehp (id) ON DELETE CASCADE,
    LSNNR TEXT, MGD REAL);
CREATE TABLE sekmidp (id INTEGER PRIMARY KEY, forsdosp_id INTEGER NOT NULL REFERENCES forsdosp (id) ON DELETE CASCADE,
    LSNNR TEXT, MGD REAL, GPROVNR INTEGER);
CREATE INDEX ledtxtp_plan ON ledtxtp (planid_id, FAKNR, LEDNR);
CREATE INDEX forsbehp_led ON forsbehp (ledtxtp_id, BEH_NR);
CREATE INDEX forsdosp_beh ON forsdosp (forsbehp_id);
CREATE INDEX sekmidp_dos ON sekmidp (forsdosp_id);

INSERT INTO ledtxtp (id, planid_id, FAKNR, LEDNR, AFPRSTAT, OPTMARK, AfgrNr, EAfgrNr)
    SELECT ledtxtp_id, min(planid_id), min(FAKNR), min(LEDNR), min(AFPRSTAT), min(OPTMARK), min(AfgrNr), min(EAfgrNr)
    FROM tp_fb WHERE ledtxtp_id IS NOT NULL GROUP BY ledtxtp_id;
INSERT INTO forsbehp (id, ledtxtp_id, BEH_NR, STADIUM1, STADIUM2, DATO1, behtidnr)
    SELECT forsbehp_id, min(ledtxtp_id), min(BEH_NR), min(STADIUM1), min(STADIUM2), min(DATO1), min(behtidnr)
    FROM tp_fb WHERE forsbehp_id IS NOT NULL GROUP BY forsbehp_id;
INSERT INTO forsdosp (id, forsbehp_id, LSNNR, MGD)
    SELECT forsdosp_id, min(forsbehp_id), min(forsdosp_lsnnr), min(forsdosp_mgd)
    FROM tp_fb WHERE forsdosp_id IS NOT NULL AND forsbehp_id IS NOT NULL GROUP BY forsdosp_id;
INSERT INTO sekmidp (forsdosp_id, LSNNR, MGD, GPROVNR)
    SELECT forsdosp_id, sekmidp_lsnnr, sekmidp_mgd, sekmidp_gprovnr FROM tp_fb
    WHERE sekmidp_lsnnr IS NOT NULL AND forsdosp_id IS NOT NULL ORDER BY sekmidp_id;
DROP TABLE tp_fb;

CREATE VIEW tp_fb AS
SELECT l.id AS ledtxtp_id, l.planid_id, l.FAKNR, l.LEDNR, l.AFPRSTAT, l.OPTMARK, b.id AS forsbehp_id, b.BEH_NR,
    b.STADIUM1, b.STADIUM2, b.DATO1, b.behtidnr, d.id AS forsdosp_id, d.LSNNR AS forsdosp_lsnnr, d.MGD AS forsdosp_mgd,
    s.id AS sekmidp_id, s.LSNNR AS sekmidp_lsnnr, s.MGD AS sekmidp_mgd, s.GPROVNR AS sekmidp_gprovnr, l.AfgrNr,
    l.EAfgrNr
FROM ledtxtp l LEFT JOIN forsbehp b ON b.ledtxtp_id = l.id LEFT JOIN forsdosp d ON d.forsbehp_id = b.id
    LEFT JOIN sekmidp s ON s.forsdosp_id = d.id;

-- A flattened row written to the view lands in its tables; rows of one treatment,
-- time or dose share it.
CREATE TRIGGER tp_fb_insert INSTEAD OF INSERT ON tp_fb BEGIN
    INSERT OR IGNORE INTO ledtxtp (id, planid_id, FAKNR, LEDNR, AFPRSTAT, OPTMARK, AfgrNr, EAfgrNr)
        VALUES (NEW.ledtxtp_id, NEW.planid_id, NEW.FAKNR, NEW.LEDNR, NEW.AFPRSTAT, NEW.OPTMARK, NEW.AfgrNr, NEW.EAfgrNr);
    INSERT OR IGNORE INTO forsbehp (id, ledtxtp_id, BEH_NR, STADIUM1, STADIUM2, DATO1, behtidnr)
        SELECT NEW.forsbehp_id, NEW.ledtxtp_id, NEW.BEH_NR, NEW.STADIUM1, NEW.STADIUM2, NEW.DATO1, NEW.behtidnr
        WHERE NEW.forsbehp_id IS NOT NULL;
    INSERT OR IGNORE INTO forsdosp (id, forsbehp_id, LSNNR, MGD)
        SELECT NEW.forsdosp_id, NEW.forsbehp_id, NEW.forsdosp_lsnnr, NEW.forsdosp_mgd
        WHERE NEW.forsdosp_id IS NOT NULL AND NEW.forsbehp_id IS NOT NULL;
    INSERT INTO sekmidp (forsdosp_id, LSNNR, MGD, GPROVNR)
        SELECT NEW.forsdosp_id, NEW.sekmidp_lsnnr, NEW.sekmidp_mgd, NEW.sekmidp_gprovnr
        WHERE NEW.sekmidp_lsnnr IS NOT NULL AND NEW.forsdosp_id IS NOT NULL AND NEW.forsbehp_id IS NOT NULL;
END;
CREATE TRIGGER tp_fb_delete INSTEAD OF DELETE ON tp_fb BEGIN
    DELETE FROM ledtxtp WHERE id = OLD.ledtxtp_id;
END;
-- A time's texts go with the time.
CREATE TRIGGER forsbehp_texts AFTER DELETE ON forsbehp BEGIN
    DELETE FROM forsbehp_language WHERE forsbehp_id = OLD.id;
END;

-- Demo: the nitrogen plan (4) gets times, doses and specifications; a second factor;
-- the variety plan of 2026 (5) starts empty so the variety import can fill it.
INSERT INTO forsbehp (ledtxtp_id, BEH_NR, STADIUM1, STADIUM2, behtidnr) VALUES (2, 2, '30', '32', '130001');
INSERT INTO forsdosp (forsbehp_id, LSNNR, MGD) VALUES ((SELECT max(id) FROM forsbehp), '030002', 50);
INSERT INTO forsdosp (forsbehp_id, LSNNR, MGD) VALUES (3, '040001', 25);
INSERT INTO sekmidp (forsdosp_id, LSNNR, MGD, GPROVNR) VALUES
    (2, '030002', 10, NULL), (2, '050002', 1, NULL), ((SELECT max(id) FROM forsdosp), '040001', 25, 1);
INSERT INTO ledtxtp (planid_id, FAKNR, LEDNR) VALUES (4, 1, 4);
INSERT INTO ledtxtp (planid_id, FAKNR, LEDNR, AFPRSTAT) VALUES (4, 2, 1, NULL), (4, 2, 2, NULL);
INSERT INTO forsbehp (ledtxtp_id, BEH_NR, behtidnr) VALUES ((SELECT max(id) FROM ledtxtp), 1, '130002');
INSERT INTO forsdosp (forsbehp_id, LSNNR, MGD) VALUES ((SELECT max(id) FROM forsbehp), '050001', 2);

-- Where the variety import finds its lists (a folder; relative to the database's folder).
INSERT INTO server_settings (name, value) VALUES ('sortImportFolder', ':/appserver/sortimport');
