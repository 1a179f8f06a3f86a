-- Demo trials with an approved design look as the approval leaves a trial: no
-- design-parameter row, a factor row and trial treatments for every factor.
DELETE FROM fsdesign WHERE kardex_id IN (SELECT id FROM kardex WHERE DES_GODK = 'Ja');

INSERT INTO fakbet (kardex_id, FAKNR, FAKBET, STATUS)
    SELECT k.id, 2, 'Faktor 2', 'A' FROM kardex k
     WHERE k.DES_GODK = 'Ja' AND k.FAKTOR2 > 1
       AND NOT EXISTS (SELECT 1 FROM fakbet x WHERE x.kardex_id = k.id AND x.FAKNR = 2);
WITH RECURSIVE l(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM l WHERE i < 50)
INSERT INTO ledtxt (kardex_id, FAKNR, LEDNR)
    SELECT k.id, f.n, l.i FROM kardex k JOIN (SELECT 1 AS n UNION ALL SELECT 2) f JOIN l
     WHERE k.DES_GODK = 'Ja' AND NOT EXISTS (SELECT 1 FROM ledtxt x WHERE x.kardex_id = k.id)
       AND l.i <= CASE f.n WHEN 1 THEN k.FAKTOR1 ELSE CASE WHEN k.FAKTOR2 > 1 THEN k.FAKTOR2 ELSE 0 END END;

-- The refusal of a change to an approved design, in the client's words as well.
INSERT INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'frameDesign', 'string.designGodkendt', 'Designet er godkendt; fjern godkendelsen først.'),
    ('en', 'frameDesign', 'string.designGodkendt', 'The design is approved; remove the approval first.'),
    ('no', 'frameDesign', 'string.designGodkendt', 'Designet er godkjent; fjern godkjenningen først.'),
    ('sv', 'frameDesign', 'string.designGodkendt', 'Designen är godkänd; ta bort godkännandet först.');

-- The design wizard's help page.
INSERT INTO hlpurls (hlpItem, hlpUrl) VALUES ('designwizzard', 'https://fennaro.example/help/designwizzard.html');
