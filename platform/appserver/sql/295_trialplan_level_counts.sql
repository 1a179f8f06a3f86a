-- A plan's F1 to F4 are the numbers of levels of its factors 1 to 4. The server keeps
-- them with every change of levels, in the statement that makes the change, whichever
-- path made it (a method, a paste, the variety import, a plan copy or extension, a
-- deleted plan or factor).

-- A demo factor counted without any levels gets them (bare levels, named by number); a
-- factor with levels keeps them, and its count follows them below.
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150),
    f(k) AS (SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4)
INSERT INTO ledtxtp (planid_id, FAKNR, LEDNR)
    SELECT p.id, f.k, n.i FROM planid p, f, n
    WHERE n.i <= coalesce(CASE f.k WHEN 1 THEN p.F1 WHEN 2 THEN p.F2 WHEN 3 THEN p.F3 ELSE p.F4 END, 0)
      AND NOT EXISTS (SELECT 1 FROM ledtxtp l WHERE l.planid_id = p.id AND l.FAKNR = f.k)
    ORDER BY p.id, f.k, n.i;

CREATE TRIGGER ledtxtp_count_insert AFTER INSERT ON ledtxtp BEGIN
    UPDATE planid SET
        F1 = (SELECT count(*) FROM ledtxtp l WHERE l.planid_id = planid.id AND l.FAKNR = 1),
        F2 = (SELECT count(*) FROM ledtxtp l WHERE l.planid_id = planid.id AND l.FAKNR = 2),
        F3 = (SELECT count(*) FROM ledtxtp l WHERE l.planid_id = planid.id AND l.FAKNR = 3),
        F4 = (SELECT count(*) FROM ledtxtp l WHERE l.planid_id = planid.id AND l.FAKNR = 4)
    WHERE id = NEW.planid_id;
END;
CREATE TRIGGER ledtxtp_count_delete AFTER DELETE ON ledtxtp BEGIN
    UPDATE planid SET
        F1 = (SELECT count(*) FROM ledtxtp l WHERE l.planid_id = planid.id AND l.FAKNR = 1),
        F2 = (SELECT count(*) FROM ledtxtp l WHERE l.planid_id = planid.id AND l.FAKNR = 2),
        F3 = (SELECT count(*) FROM ledtxtp l WHERE l.planid_id = planid.id AND l.FAKNR = 3),
        F4 = (SELECT count(*) FROM ledtxtp l WHERE l.planid_id = planid.id AND l.FAKNR = 4)
    WHERE id = OLD.planid_id;
END;
-- A level cut into another plan or factor changes the counts of both places.
CREATE TRIGGER ledtxtp_count_move AFTER UPDATE OF planid_id, FAKNR ON ledtxtp BEGIN
    UPDATE planid SET
        F1 = (SELECT count(*) FROM ledtxtp l WHERE l.planid_id = planid.id AND l.FAKNR = 1),
        F2 = (SELECT count(*) FROM ledtxtp l WHERE l.planid_id = planid.id AND l.FAKNR = 2),
        F3 = (SELECT count(*) FROM ledtxtp l WHERE l.planid_id = planid.id AND l.FAKNR = 3),
        F4 = (SELECT count(*) FROM ledtxtp l WHERE l.planid_id = planid.id AND l.FAKNR = 4)
    WHERE id IN (OLD.planid_id, NEW.planid_id);
END;

-- Every plan's counts from its levels (a demo plan with levels it did not count, too).
UPDATE planid SET
    F1 = (SELECT count(*) FROM ledtxtp l WHERE l.planid_id = planid.id AND l.FAKNR = 1),
    F2 = (SELECT count(*) FROM ledtxtp l WHERE l.planid_id = planid.id AND l.FAKNR = 2),
    F3 = (SELECT count(*) FROM ledtxtp l WHERE l.planid_id = planid.id AND l.FAKNR = 3),
    F4 = (SELECT count(*) FROM ledtxtp l WHERE l.planid_id = planid.id AND l.FAKNR = 4);
