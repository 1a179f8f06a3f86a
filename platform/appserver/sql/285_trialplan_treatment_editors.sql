-- What the plan treatment pages' editors and dialogs need: the analyses a
-- fertiliser sample may have (norm 07's gana), and a text row per language for
-- every treatment time, so the alternative-time dialog has a tab for each.
ALTER TABLE reg_norm ADD COLUMN gana TEXT DEFAULT 'N';

-- A new time gets its language rows; a copied text replaces the empty one.
CREATE TRIGGER forsbehp_language_rows AFTER INSERT ON forsbehp BEGIN
    INSERT INTO forsbehp_language (forsbehp_id, languageid, supbeh)
        SELECT NEW.id, l.languageid, NULL FROM languages l;
END;
CREATE TRIGGER forsbehp_language_one BEFORE INSERT ON forsbehp_language BEGIN
    DELETE FROM forsbehp_language WHERE forsbehp_id = NEW.forsbehp_id AND languageid = NEW.languageid;
END;
INSERT INTO forsbehp_language (forsbehp_id, languageid, supbeh)
    SELECT b.id, l.languageid, NULL FROM forsbehp b, languages l
    WHERE NOT EXISTS (SELECT 1 FROM forsbehp_language x WHERE x.forsbehp_id = b.id AND x.languageid = l.languageid);

-- Demo: the nitrogen plan's slurry sample has analyses of norm 07, a second sample
-- without any, attributes on its first treatments and an alternative time text.
UPDATE gproverap SET LSNNR = '076004' WHERE LSNNR NOT LIKE '07%';
INSERT INTO gproverap (gproverp_id, LSNNR) SELECT id, '071001' FROM gproverp WHERE planid_id = 4 AND GPROVNR = 1;
INSERT INTO gproverp (planid_id, GPROVNR, LSNNR, LABNR) VALUES (4, 2, '040002', '002');
UPDATE ledtxtp SET AFPRSTAT = coalesce(AFPRSTAT, (SELECT min(lsnnr) FROM norm_diverse_tekster
    WHERE text_group = 'SortInfo ledmarkering')), OPTMARK = coalesce(OPTMARK, (SELECT min(lsnnr) FROM
    norm_diverse_tekster WHERE text_group = 'OptimalN ledmarkering')) WHERE planid_id = 4 AND FAKNR = 1 AND LEDNR = 1;
UPDATE forsbehp_language SET supbeh = CASE languageid WHEN 'da' THEN 'Når afgrøden er etableret'
    WHEN 'en' THEN 'When the crop is established' WHEN 'no' THEN 'Når kulturen er etablert'
    ELSE 'När grödan är etablerad' END
    WHERE supbeh IS NULL AND forsbehp_id = (SELECT b.id FROM forsbehp b JOIN ledtxtp l ON l.id = b.ledtxtp_id
        WHERE l.planid_id = 4 AND l.FAKNR = 1 AND l.LEDNR = 2 ORDER BY b.BEH_NR LIMIT 1);
