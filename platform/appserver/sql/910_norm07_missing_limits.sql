-- A norm 07 parameter without a minimum, maximum or standard measuring area has none: the
-- terminal's norm table sends it as -1 and the register's grid takes its own defaults, where
-- 0 would read as a limit or an area of nothing. Only norm 07's three columns change.
DROP VIEW reg_norm;

-- Every norm by table number and code, with the Danish text; the other languages' texts are
-- in reg_norm_language. The first part gives the columns their declared types.
CREATE VIEW reg_norm AS
    SELECT norm, lsnnr, lsnbet, startaar, slutaar, grp, enhed, progrbet, skala, stadium, vaernnr, lsnnavn, dec, min,
           max, stdflad, formater, brgntype, parcford_kode, antfak, fraktion, gana FROM reg_norm_other
    UNION ALL SELECT '02', c.lsnnr, coalesce(l.lsnbet, ''), c.startaar, c.slutaar, 0, coalesce(c.enhed, ''), coalesce(c.progrbet, ''),
        '', '', 0, '', 0, 0, 0, 0, '', 0, 0, 1, '', 'N'
        FROM norm02_common c LEFT JOIN norm02_language l ON l.norm02_common_id = c.id AND l.languageid = 'da'
    UNION ALL SELECT '03', c.lsnnr, coalesce(l.lsnbet, ''), c.startaar, c.slutaar, coalesce(c.grp, 0), coalesce(c.enhed, ''), '',
        '', '', 0, coalesce(l.lsnbet, ''), 0, 0, 0, 0, '', 0, 0, 1, '', 'N'
        FROM norm03_common c LEFT JOIN norm03_language l ON l.norm03_common_id = c.id AND l.languageid = 'da'
    UNION ALL SELECT '04', c.lsnnr, coalesce(l.lsnbet, ''), c.startaar, c.slutaar, 0, coalesce(c.enhed, ''), '',
        '', '', 0, coalesce(l.lsnbet, ''), 0, 0, 0, 0, '', 0, 0, 1, '', 'N'
        FROM norm04_common c LEFT JOIN norm04_language l ON l.norm04_common_id = c.id AND l.languageid = 'da'
    UNION ALL SELECT '05', c.lsnnr, coalesce(l.lsnbet, ''), c.startaar, c.slutaar, coalesce(c.grp, 0), coalesce(c.enhed, ''), '',
        '', '', 0, coalesce(l.lsnbet, ''), 0, 0, 0, 0, '', 0, 0, 1, '', 'N'
        FROM norm05_common c LEFT JOIN norm05_language l ON l.norm05_common_id = c.id AND l.languageid = 'da'
    UNION ALL SELECT '06', c.lsnnr, coalesce(l.lsnbet, ''), c.startaar, c.slutaar, coalesce(c.grp, 0), coalesce(l.enhed, ''), '',
        '', '', 0, coalesce(l.lsnbet, ''), 0, 0, 0, 0, '', 0, 0, 1, '', 'N'
        FROM norm06_common c LEFT JOIN norm06_language l ON l.norm06_common_id = c.id AND l.languageid = 'da'
    UNION ALL SELECT '07', c.lsnnr, coalesce(l.lsnbet, ''), c.startaar, c.slutaar, coalesce(c.grp, 0), '', '',
        '', '', 0, coalesce(nullif(l.beskriv1, ''), l.lsnbet, ''), coalesce(c.dec, 0), c.min, c.max, c.stdflad, coalesce(c.formater, ''), coalesce(CAST(c.brgntype AS INTEGER), 0), 0, 1, coalesce(c.fraktion, ''), coalesce(c.gana, 'N')
        FROM norm07_common c LEFT JOIN norm07_language l ON l.norm07_common_id = c.id AND l.languageid = 'da'
    UNION ALL SELECT '08', c.lsnnr, coalesce(l.lsnbet, ''), c.startaar, c.slutaar, 0, '', '',
        coalesce((SELECT s.skala FROM norm08_scale_code s WHERE s.scale_id = c.scale_id), 'blank'), coalesce(c.stadium, ''), 0, '', 0, 0, 0, 0, '', 0, 0, 1, '', 'N'
        FROM norm08_common c LEFT JOIN norm08_language l ON l.norm08_common_id = c.id AND l.languageid = 'da'
    UNION ALL SELECT '09', c.lsnnr, coalesce(l.lsnbet, ''), c.startaar, c.slutaar, 0, '', '',
        '', '', 0, '', 0, 0, 0, 0, '', 0, 0, 1, '', 'N'
        FROM norm09_common c LEFT JOIN norm09_language l ON l.norm09_common_id = c.id AND l.languageid = 'da'
    UNION ALL SELECT '10', c.lsnnr, coalesce(l.lsnbet, ''), c.startaar, c.slutaar, 0, '', '',
        '', '', 0, '', 0, 0, 0, 0, '', 0, 0, 1, '', 'N'
        FROM norm10_common c LEFT JOIN norm10_language l ON l.norm10_common_id = c.id AND l.languageid = 'da'
    UNION ALL SELECT '11', c.lsnnr, coalesce(l.lsnbet, ''), c.startaar, c.slutaar, 0, '', '',
        '', '', 0, '', 0, 0, 0, 0, '', 0, 0, 1, '', 'N'
        FROM norm11_common c LEFT JOIN norm11_language l ON l.norm11_common_id = c.id AND l.languageid = 'da'
    UNION ALL SELECT '12', c.lsnnr, coalesce(l.lsnbet, ''), c.startaar, c.slutaar, 0, '', '',
        '', '', 0, '', 0, 0, 0, 0, '', 0, coalesce(c.parcford_kode, 0), coalesce(c.antfak, 1), '', 'N'
        FROM norm12_common c LEFT JOIN norm12_language l ON l.norm12_common_id = c.id AND l.languageid = 'da'
    UNION ALL SELECT '13', c.lsnnr, coalesce(l.lsnbet, ''), c.startaar, c.slutaar, 0, '', '',
        '', '', 0, '', 0, 0, 0, 0, '', 0, 0, 1, '', 'N'
        FROM norm13_common c LEFT JOIN norm13_language l ON l.norm13_common_id = c.id AND l.languageid = 'da'
    UNION ALL SELECT '05G', CAST(g.grp AS TEXT), g.group_name, 1990, 9999, g.grp, '', '', '', '', 0, '', 0, 0, 0, 0,
        '', 0, 0, 1, '', 'N' FROM norm05_groups g WHERE g.languageid = 'da';

