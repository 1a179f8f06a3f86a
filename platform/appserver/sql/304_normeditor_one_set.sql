-- One set of norm tables: the items the norm editor keeps (normNN_common, normNN_language,
-- normNN_country) are the norms every module reads. The register's, the trial plan's and the
-- terminals' names for them (reg_norm, reg_norm_language, reg_norm12_design, norm01,
-- norm01_text, norm01_feedcode) become views over those tables; reg_norm_other keeps the
-- register's own lists that no editor table holds (crop groups, soil types, page names, ...).
--
-- Items of the editor's tables that a database made before this file holds only in reg_norm
-- are moved first (owned by and active in Denmark, their Danish text), so no code a trial
-- uses loses its meaning. A code both hold keeps the editor's item.

-- The code of a growth-stage scale, the same in every language: a crop's stages are those of its scale.
CREATE TABLE norm08_scale_code (scale_id INTEGER PRIMARY KEY, skala TEXT NOT NULL UNIQUE);
INSERT INTO norm08_scale_code (scale_id, skala) VALUES (1, 'BBCH'), (2, 'ROER');

DROP TRIGGER IF EXISTS norm01_common_to_register;
DROP TRIGGER IF EXISTS norm01_years_to_register;
DROP TRIGGER IF EXISTS norm01_text_ins_to_register;
DROP TRIGGER IF EXISTS norm01_text_upd_to_register;
DROP TRIGGER IF EXISTS norm02_common_to_register;
DROP TRIGGER IF EXISTS norm02_years_to_register;
DROP TRIGGER IF EXISTS norm02_text_ins_to_register;
DROP TRIGGER IF EXISTS norm02_text_upd_to_register;
DROP TRIGGER IF EXISTS norm03_common_to_register;
DROP TRIGGER IF EXISTS norm03_years_to_register;
DROP TRIGGER IF EXISTS norm03_text_ins_to_register;
DROP TRIGGER IF EXISTS norm03_text_upd_to_register;
DROP TRIGGER IF EXISTS norm04_common_to_register;
DROP TRIGGER IF EXISTS norm04_years_to_register;
DROP TRIGGER IF EXISTS norm04_text_ins_to_register;
DROP TRIGGER IF EXISTS norm04_text_upd_to_register;
DROP TRIGGER IF EXISTS norm05_common_to_register;
DROP TRIGGER IF EXISTS norm05_years_to_register;
DROP TRIGGER IF EXISTS norm05_text_ins_to_register;
DROP TRIGGER IF EXISTS norm05_text_upd_to_register;
DROP TRIGGER IF EXISTS norm06_common_to_register;
DROP TRIGGER IF EXISTS norm06_years_to_register;
DROP TRIGGER IF EXISTS norm06_text_ins_to_register;
DROP TRIGGER IF EXISTS norm06_text_upd_to_register;
DROP TRIGGER IF EXISTS norm07_common_to_register;
DROP TRIGGER IF EXISTS norm07_years_to_register;
DROP TRIGGER IF EXISTS norm07_text_ins_to_register;
DROP TRIGGER IF EXISTS norm07_text_upd_to_register;
DROP TRIGGER IF EXISTS norm08_common_to_register;
DROP TRIGGER IF EXISTS norm08_years_to_register;
DROP TRIGGER IF EXISTS norm08_text_ins_to_register;
DROP TRIGGER IF EXISTS norm08_text_upd_to_register;
DROP TRIGGER IF EXISTS norm09_common_to_register;
DROP TRIGGER IF EXISTS norm09_years_to_register;
DROP TRIGGER IF EXISTS norm09_text_ins_to_register;
DROP TRIGGER IF EXISTS norm09_text_upd_to_register;
DROP TRIGGER IF EXISTS norm10_common_to_register;
DROP TRIGGER IF EXISTS norm10_years_to_register;
DROP TRIGGER IF EXISTS norm10_text_ins_to_register;
DROP TRIGGER IF EXISTS norm10_text_upd_to_register;
DROP TRIGGER IF EXISTS norm11_common_to_register;
DROP TRIGGER IF EXISTS norm11_years_to_register;
DROP TRIGGER IF EXISTS norm11_text_ins_to_register;
DROP TRIGGER IF EXISTS norm11_text_upd_to_register;
DROP TRIGGER IF EXISTS norm12_common_to_register;
DROP TRIGGER IF EXISTS norm12_years_to_register;
DROP TRIGGER IF EXISTS norm12_text_ins_to_register;
DROP TRIGGER IF EXISTS norm12_text_upd_to_register;
DROP TRIGGER IF EXISTS norm13_common_to_register;
DROP TRIGGER IF EXISTS norm13_years_to_register;
DROP TRIGGER IF EXISTS norm13_text_ins_to_register;
DROP TRIGGER IF EXISTS norm13_text_upd_to_register;
DROP TRIGGER IF EXISTS norm07_fraction_ins_to_register;
DROP TRIGGER IF EXISTS norm07_fraction_upd_to_register;

INSERT INTO norm02_common (lsnnr, owner, startaar, slutaar, created, rettet, progrbet, enhed)
    SELECT r.lsnnr, 'DK', r.startaar, r.slutaar, '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000', nullif(r.progrbet, ''), nullif(r.enhed, '') FROM reg_norm r
    WHERE r.norm = '02' AND NOT EXISTS (SELECT 1 FROM norm02_common c WHERE c.lsnnr = r.lsnnr);
INSERT INTO norm02_language (norm02_common_id, languageid, lsnbet)
    SELECT c.id, 'da', r.lsnbet FROM reg_norm r JOIN norm02_common c ON c.lsnnr = r.lsnnr
    WHERE r.norm = '02' AND NOT EXISTS (SELECT 1 FROM norm02_language l WHERE l.norm02_common_id = c.id);
INSERT INTO norm02_country (countryid, lsnnr)
    SELECT 'DK', r.lsnnr FROM reg_norm r
    WHERE r.norm = '02' AND NOT EXISTS (SELECT 1 FROM norm02_country k WHERE k.lsnnr = r.lsnnr);

INSERT INTO norm03_common (lsnnr, owner, startaar, slutaar, created, rettet, grp, enhed)
    SELECT r.lsnnr, 'DK', r.startaar, r.slutaar, '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000', r.grp, nullif(r.enhed, '') FROM reg_norm r
    WHERE r.norm = '03' AND NOT EXISTS (SELECT 1 FROM norm03_common c WHERE c.lsnnr = r.lsnnr);
INSERT INTO norm03_language (norm03_common_id, languageid, lsnbet)
    SELECT c.id, 'da', r.lsnbet FROM reg_norm r JOIN norm03_common c ON c.lsnnr = r.lsnnr
    WHERE r.norm = '03' AND NOT EXISTS (SELECT 1 FROM norm03_language l WHERE l.norm03_common_id = c.id);
INSERT INTO norm03_country (countryid, lsnnr)
    SELECT 'DK', r.lsnnr FROM reg_norm r
    WHERE r.norm = '03' AND NOT EXISTS (SELECT 1 FROM norm03_country k WHERE k.lsnnr = r.lsnnr);

INSERT INTO norm04_common (lsnnr, owner, startaar, slutaar, created, rettet, enhed)
    SELECT r.lsnnr, 'DK', r.startaar, r.slutaar, '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000', nullif(r.enhed, '') FROM reg_norm r
    WHERE r.norm = '04' AND NOT EXISTS (SELECT 1 FROM norm04_common c WHERE c.lsnnr = r.lsnnr);
INSERT INTO norm04_language (norm04_common_id, languageid, lsnbet)
    SELECT c.id, 'da', r.lsnbet FROM reg_norm r JOIN norm04_common c ON c.lsnnr = r.lsnnr
    WHERE r.norm = '04' AND NOT EXISTS (SELECT 1 FROM norm04_language l WHERE l.norm04_common_id = c.id);
INSERT INTO norm04_country (countryid, lsnnr)
    SELECT 'DK', r.lsnnr FROM reg_norm r
    WHERE r.norm = '04' AND NOT EXISTS (SELECT 1 FROM norm04_country k WHERE k.lsnnr = r.lsnnr);

INSERT INTO norm05_common (lsnnr, owner, startaar, slutaar, created, rettet, grp, enhed)
    SELECT r.lsnnr, 'DK', r.startaar, r.slutaar, '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000', r.grp, nullif(r.enhed, '') FROM reg_norm r
    WHERE r.norm = '05' AND NOT EXISTS (SELECT 1 FROM norm05_common c WHERE c.lsnnr = r.lsnnr);
INSERT INTO norm05_language (norm05_common_id, languageid, lsnbet)
    SELECT c.id, 'da', r.lsnbet FROM reg_norm r JOIN norm05_common c ON c.lsnnr = r.lsnnr
    WHERE r.norm = '05' AND NOT EXISTS (SELECT 1 FROM norm05_language l WHERE l.norm05_common_id = c.id);
INSERT INTO norm05_country (countryid, lsnnr)
    SELECT 'DK', r.lsnnr FROM reg_norm r
    WHERE r.norm = '05' AND NOT EXISTS (SELECT 1 FROM norm05_country k WHERE k.lsnnr = r.lsnnr);

INSERT INTO norm06_common (lsnnr, owner, startaar, slutaar, created, rettet, grp)
    SELECT r.lsnnr, 'DK', r.startaar, r.slutaar, '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000', r.grp FROM reg_norm r
    WHERE r.norm = '06' AND NOT EXISTS (SELECT 1 FROM norm06_common c WHERE c.lsnnr = r.lsnnr);
INSERT INTO norm06_language (norm06_common_id, languageid, lsnbet)
    SELECT c.id, 'da', r.lsnbet FROM reg_norm r JOIN norm06_common c ON c.lsnnr = r.lsnnr
    WHERE r.norm = '06' AND NOT EXISTS (SELECT 1 FROM norm06_language l WHERE l.norm06_common_id = c.id);
INSERT INTO norm06_country (countryid, lsnnr)
    SELECT 'DK', r.lsnnr FROM reg_norm r
    WHERE r.norm = '06' AND NOT EXISTS (SELECT 1 FROM norm06_country k WHERE k.lsnnr = r.lsnnr);

INSERT INTO norm07_common (lsnnr, owner, startaar, slutaar, created, rettet, grp, stdflad, min, max, dec, formater, brgntype, fraktion, gana)
    SELECT r.lsnnr, 'DK', r.startaar, r.slutaar, '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000', r.grp, r.stdflad, r.min, r.max, r.dec, r.formater, CAST(r.brgntype AS TEXT), r.fraktion, r.gana FROM reg_norm r
    WHERE r.norm = '07' AND NOT EXISTS (SELECT 1 FROM norm07_common c WHERE c.lsnnr = r.lsnnr);
INSERT INTO norm07_language (norm07_common_id, languageid, lsnbet, beskriv1)
    SELECT c.id, 'da', r.lsnbet, r.lsnnavn FROM reg_norm r JOIN norm07_common c ON c.lsnnr = r.lsnnr
    WHERE r.norm = '07' AND NOT EXISTS (SELECT 1 FROM norm07_language l WHERE l.norm07_common_id = c.id);
INSERT INTO norm07_country (countryid, lsnnr)
    SELECT 'DK', r.lsnnr FROM reg_norm r
    WHERE r.norm = '07' AND NOT EXISTS (SELECT 1 FROM norm07_country k WHERE k.lsnnr = r.lsnnr);

INSERT INTO norm08_common (lsnnr, owner, startaar, slutaar, created, rettet, stadium, scale_id)
    SELECT r.lsnnr, 'DK', r.startaar, r.slutaar, '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000', r.stadium, (SELECT s.scale_id FROM norm08_scale_code s WHERE s.skala = r.skala) FROM reg_norm r
    WHERE r.norm = '08' AND NOT EXISTS (SELECT 1 FROM norm08_common c WHERE c.lsnnr = r.lsnnr);
INSERT INTO norm08_language (norm08_common_id, languageid, lsnbet)
    SELECT c.id, 'da', r.lsnbet FROM reg_norm r JOIN norm08_common c ON c.lsnnr = r.lsnnr
    WHERE r.norm = '08' AND NOT EXISTS (SELECT 1 FROM norm08_language l WHERE l.norm08_common_id = c.id);
INSERT INTO norm08_country (countryid, lsnnr)
    SELECT 'DK', r.lsnnr FROM reg_norm r
    WHERE r.norm = '08' AND NOT EXISTS (SELECT 1 FROM norm08_country k WHERE k.lsnnr = r.lsnnr);

INSERT INTO norm09_common (lsnnr, owner, startaar, slutaar, created, rettet)
    SELECT r.lsnnr, 'DK', r.startaar, r.slutaar, '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000' FROM reg_norm r
    WHERE r.norm = '09' AND NOT EXISTS (SELECT 1 FROM norm09_common c WHERE c.lsnnr = r.lsnnr);
INSERT INTO norm09_language (norm09_common_id, languageid, lsnbet)
    SELECT c.id, 'da', r.lsnbet FROM reg_norm r JOIN norm09_common c ON c.lsnnr = r.lsnnr
    WHERE r.norm = '09' AND NOT EXISTS (SELECT 1 FROM norm09_language l WHERE l.norm09_common_id = c.id);
INSERT INTO norm09_country (countryid, lsnnr)
    SELECT 'DK', r.lsnnr FROM reg_norm r
    WHERE r.norm = '09' AND NOT EXISTS (SELECT 1 FROM norm09_country k WHERE k.lsnnr = r.lsnnr);

INSERT INTO norm10_common (lsnnr, owner, startaar, slutaar, created, rettet)
    SELECT r.lsnnr, 'DK', r.startaar, r.slutaar, '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000' FROM reg_norm r
    WHERE r.norm = '10' AND NOT EXISTS (SELECT 1 FROM norm10_common c WHERE c.lsnnr = r.lsnnr);
INSERT INTO norm10_language (norm10_common_id, languageid, lsnbet)
    SELECT c.id, 'da', r.lsnbet FROM reg_norm r JOIN norm10_common c ON c.lsnnr = r.lsnnr
    WHERE r.norm = '10' AND NOT EXISTS (SELECT 1 FROM norm10_language l WHERE l.norm10_common_id = c.id);
INSERT INTO norm10_country (countryid, lsnnr)
    SELECT 'DK', r.lsnnr FROM reg_norm r
    WHERE r.norm = '10' AND NOT EXISTS (SELECT 1 FROM norm10_country k WHERE k.lsnnr = r.lsnnr);

INSERT INTO norm11_common (lsnnr, owner, startaar, slutaar, created, rettet)
    SELECT r.lsnnr, 'DK', r.startaar, r.slutaar, '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000' FROM reg_norm r
    WHERE r.norm = '11' AND NOT EXISTS (SELECT 1 FROM norm11_common c WHERE c.lsnnr = r.lsnnr);
INSERT INTO norm11_language (norm11_common_id, languageid, lsnbet)
    SELECT c.id, 'da', r.lsnbet FROM reg_norm r JOIN norm11_common c ON c.lsnnr = r.lsnnr
    WHERE r.norm = '11' AND NOT EXISTS (SELECT 1 FROM norm11_language l WHERE l.norm11_common_id = c.id);
INSERT INTO norm11_country (countryid, lsnnr)
    SELECT 'DK', r.lsnnr FROM reg_norm r
    WHERE r.norm = '11' AND NOT EXISTS (SELECT 1 FROM norm11_country k WHERE k.lsnnr = r.lsnnr);

INSERT INTO norm12_common (lsnnr, owner, startaar, slutaar, created, rettet, parcford_kode, antfak)
    SELECT r.lsnnr, 'DK', r.startaar, r.slutaar, '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000', r.parcford_kode, r.antfak FROM reg_norm r
    WHERE r.norm = '12' AND NOT EXISTS (SELECT 1 FROM norm12_common c WHERE c.lsnnr = r.lsnnr);
INSERT INTO norm12_language (norm12_common_id, languageid, lsnbet)
    SELECT c.id, 'da', r.lsnbet FROM reg_norm r JOIN norm12_common c ON c.lsnnr = r.lsnnr
    WHERE r.norm = '12' AND NOT EXISTS (SELECT 1 FROM norm12_language l WHERE l.norm12_common_id = c.id);
INSERT INTO norm12_country (countryid, lsnnr)
    SELECT 'DK', r.lsnnr FROM reg_norm r
    WHERE r.norm = '12' AND NOT EXISTS (SELECT 1 FROM norm12_country k WHERE k.lsnnr = r.lsnnr);

INSERT INTO norm13_common (lsnnr, owner, startaar, slutaar, created, rettet)
    SELECT r.lsnnr, 'DK', r.startaar, r.slutaar, '2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000' FROM reg_norm r
    WHERE r.norm = '13' AND NOT EXISTS (SELECT 1 FROM norm13_common c WHERE c.lsnnr = r.lsnnr);
INSERT INTO norm13_language (norm13_common_id, languageid, lsnbet)
    SELECT c.id, 'da', r.lsnbet FROM reg_norm r JOIN norm13_common c ON c.lsnnr = r.lsnnr
    WHERE r.norm = '13' AND NOT EXISTS (SELECT 1 FROM norm13_language l WHERE l.norm13_common_id = c.id);
INSERT INTO norm13_country (countryid, lsnnr)
    SELECT 'DK', r.lsnnr FROM reg_norm r
    WHERE r.norm = '13' AND NOT EXISTS (SELECT 1 FROM norm13_country k WHERE k.lsnnr = r.lsnnr);

INSERT INTO norm01_common (lsnnr, owner, progrbet, startaar, slutaar, created, rettet, scale_id)
    SELECT n.lsnnr, 'DK', nullif(n.progrbet, ''), n.startaar, n.slutaar, n.rettet, n.rettet,
           (SELECT s.scale_id FROM norm08_scale_code s WHERE s.skala = n.skala)
    FROM norm01 n WHERE NOT EXISTS (SELECT 1 FROM norm01_common c WHERE c.lsnnr = n.lsnnr);
INSERT INTO norm01_language (norm01_common_id, languageid, lsnbet)
    SELECT c.id, t.languageid, t.lsnbet FROM norm01_text t JOIN norm01_common c ON c.lsnnr = t.lsnnr
    WHERE NOT EXISTS (SELECT 1 FROM norm01_language l WHERE l.norm01_common_id = c.id AND l.languageid = t.languageid);
INSERT INTO norm01_country (countryid, lsnnr, feedcode)
    SELECT f.countryid, f.lsnnr, f.feedcode FROM norm01_feedcode f
    WHERE NOT EXISTS (SELECT 1 FROM norm01_country k WHERE k.lsnnr = f.lsnnr AND k.countryid = f.countryid);

-- The register's own lists.
CREATE TABLE reg_norm_other (norm TEXT NOT NULL, lsnnr TEXT NOT NULL, lsnbet TEXT NOT NULL, startaar INTEGER DEFAULT 1990,
    slutaar INTEGER DEFAULT 9999, grp INTEGER DEFAULT 0, enhed TEXT DEFAULT '', progrbet TEXT DEFAULT '',
    skala TEXT DEFAULT '', stadium TEXT DEFAULT '', vaernnr INTEGER DEFAULT 0, lsnnavn TEXT DEFAULT '',
    dec INTEGER DEFAULT 0, min INTEGER DEFAULT 0, max INTEGER DEFAULT 0, stdflad INTEGER DEFAULT 0,
    formater TEXT DEFAULT '', brgntype INTEGER DEFAULT 0, parcford_kode INTEGER DEFAULT 0, antfak INTEGER DEFAULT 1,
    fraktion TEXT DEFAULT '', gana TEXT DEFAULT 'N',
    PRIMARY KEY (norm, lsnnr));
INSERT INTO reg_norm_other (norm, lsnnr, lsnbet, startaar, slutaar, grp, enhed, progrbet, skala, stadium, vaernnr,
                            lsnnavn, dec, min, max, stdflad, formater, brgntype, parcford_kode, antfak, fraktion, gana)
    SELECT norm, lsnnr, lsnbet, startaar, slutaar, grp, enhed, progrbet, skala, stadium, vaernnr, lsnnavn, dec, min,
           max, stdflad, formater, brgntype, parcford_kode, antfak, fraktion, gana
    FROM reg_norm WHERE norm NOT IN ('02', '03', '04', '05', '06', '07', '08', '09', '10', '11', '12', '13', '05G');
DROP TABLE reg_norm;
DROP TABLE reg_norm12_design;
DROP TABLE norm01_feedcode;
DROP TABLE norm01_text;
DROP TABLE norm01;
DROP VIEW reg_norm_language;
DROP VIEW norm_rettet_view;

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
        '', '', 0, coalesce(nullif(l.beskriv1, ''), l.lsnbet, ''), coalesce(c.dec, 0), coalesce(c.min, 0), coalesce(c.max, 0), coalesce(c.stdflad, 0), coalesce(c.formater, ''), coalesce(CAST(c.brgntype AS INTEGER), 0), 0, 1, coalesce(c.fraktion, ''), coalesce(c.gana, 'N')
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

-- Every norm text by table number, code and language.
CREATE VIEW reg_norm_language AS
    SELECT '02' AS norm, c.lsnnr, l.languageid, l.lsnbet AS lsnbet_text, NULL AS lsnnavn_text
        FROM norm02_common c JOIN norm02_language l ON l.norm02_common_id = c.id
    UNION ALL SELECT '03', c.lsnnr, l.languageid, l.lsnbet, NULL
        FROM norm03_common c JOIN norm03_language l ON l.norm03_common_id = c.id
    UNION ALL SELECT '04', c.lsnnr, l.languageid, l.lsnbet, NULL
        FROM norm04_common c JOIN norm04_language l ON l.norm04_common_id = c.id
    UNION ALL SELECT '05', c.lsnnr, l.languageid, l.lsnbet, NULL
        FROM norm05_common c JOIN norm05_language l ON l.norm05_common_id = c.id
    UNION ALL SELECT '06', c.lsnnr, l.languageid, l.lsnbet, NULL
        FROM norm06_common c JOIN norm06_language l ON l.norm06_common_id = c.id
    UNION ALL SELECT '07', c.lsnnr, l.languageid, l.lsnbet, l.beskriv1
        FROM norm07_common c JOIN norm07_language l ON l.norm07_common_id = c.id
    UNION ALL SELECT '08', c.lsnnr, l.languageid, l.lsnbet, NULL
        FROM norm08_common c JOIN norm08_language l ON l.norm08_common_id = c.id
    UNION ALL SELECT '09', c.lsnnr, l.languageid, l.lsnbet, NULL
        FROM norm09_common c JOIN norm09_language l ON l.norm09_common_id = c.id
    UNION ALL SELECT '10', c.lsnnr, l.languageid, l.lsnbet, NULL
        FROM norm10_common c JOIN norm10_language l ON l.norm10_common_id = c.id
    UNION ALL SELECT '11', c.lsnnr, l.languageid, l.lsnbet, NULL
        FROM norm11_common c JOIN norm11_language l ON l.norm11_common_id = c.id
    UNION ALL SELECT '12', c.lsnnr, l.languageid, l.lsnbet, NULL
        FROM norm12_common c JOIN norm12_language l ON l.norm12_common_id = c.id
    UNION ALL SELECT '13', c.lsnnr, l.languageid, l.lsnbet, NULL
        FROM norm13_common c JOIN norm13_language l ON l.norm13_common_id = c.id
    UNION ALL SELECT '05G', CAST(g.grp AS TEXT), g.languageid, g.group_name, NULL FROM norm05_groups g
    UNION ALL SELECT t.norm, t.lsnnr, t.languageid, t.lsnbet, NULL FROM reg_norm_text t;

-- What the field design needs of each design type.
CREATE VIEW reg_norm12_design AS
    SELECT lsnnr, maxf1 AS MaxF1, maxf2 AS MaxF2, maxf3 AS MaxF3, maxf4 AS MaxF4, splitplot AS SplitPlot, latinized,
           raekker, fastrk AS FastRk, mingent AS MinGent, maxgent AS MaxGent, pcvldes FROM norm12_common;

-- The crops, their texts and their feed codes per country.
CREATE VIEW norm01 AS
    SELECT c.lsnnr, c.startaar, c.slutaar, c.rettet, coalesce(c.progrbet, '') AS progrbet,
           coalesce((SELECT s.skala FROM norm08_scale_code s WHERE s.scale_id = c.scale_id), 'blank') AS skala
    FROM norm01_common c;
CREATE VIEW norm01_text AS
    SELECT c.lsnnr, l.languageid, l.lsnbet FROM norm01_common c JOIN norm01_language l ON l.norm01_common_id = c.id
    WHERE l.lsnbet IS NOT NULL;
CREATE VIEW norm01_feedcode AS
    SELECT k.lsnnr, k.countryid, k.feedcode FROM norm01_country k WHERE coalesce(k.feedcode, '') <> '';

-- The last change of any norm table.
CREATE VIEW norm_rettet_view AS
    SELECT max(rettet) AS rettet FROM (
        SELECT max(rettet) AS rettet FROM norm_diverse_tekster
        UNION ALL SELECT max(rettet) FROM design_types
        UNION ALL SELECT max(rettet) FROM norm01_common
        UNION ALL SELECT max(rettet) FROM norm02_common
        UNION ALL SELECT max(rettet) FROM norm03_common
        UNION ALL SELECT max(rettet) FROM norm04_common
        UNION ALL SELECT max(rettet) FROM norm05_common
        UNION ALL SELECT max(rettet) FROM norm06_common
        UNION ALL SELECT max(rettet) FROM norm07_common
        UNION ALL SELECT max(rettet) FROM norm08_common
        UNION ALL SELECT max(rettet) FROM norm09_common
        UNION ALL SELECT max(rettet) FROM norm10_common
        UNION ALL SELECT max(rettet) FROM norm11_common
        UNION ALL SELECT max(rettet) FROM norm12_common
        UNION ALL SELECT max(rettet) FROM norm13_common);
