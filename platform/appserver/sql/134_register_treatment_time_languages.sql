-- Every treatment time's free text has a row in each language, as a new time gets them.
INSERT INTO forsbeh_language (forsbeh_id, supbeh, languageid)
    SELECT b.id, NULL, l.languageid FROM forsbeh b, languages l
    WHERE l.selectable = 1 AND NOT EXISTS (SELECT 1 FROM forsbeh_language x WHERE x.forsbeh_id = b.id
                                           AND x.languageid = l.languageid)
    ORDER BY b.id, l.id;
