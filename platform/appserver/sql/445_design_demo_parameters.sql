-- Every designed, unapproved demo trial has its design-parameter row, so its design page
-- offers approval, the wizard and the transformations. Trial 440 is laid out in 3 rows of
-- one replicate each, 6 levels of lime, without guards.
INSERT INTO fsdesign (kardex_id, raekker, antgent, forsnr, faktor1, faktor2, faktor3, faktor4, randomno, parclgd,
                      parcbrd, ledprdelblok, vaerneraekker, tommealphaled, vaern)
SELECT 440, 3, 3, 'BLOK', 6, 1, 0, 0, 0, 10, 1.5, 0, '', 0, '340000'
 WHERE NOT EXISTS (SELECT 1 FROM fsdesign WHERE kardex_id = 440);
-- Trial 3 is laid out in 5 rows of one replicate each: its parameters say so, so the wizard
-- opens on the counts of its plots.
UPDATE fsdesign SET raekker = 5, antgent = 5 WHERE kardex_id = 3 AND raekker = 4 AND antgent = 10;
