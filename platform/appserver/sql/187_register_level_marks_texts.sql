-- The marks of a treatment level (variety marks and optimal-nitrogen marks) in Norwegian and
-- Swedish, as the trial-treatment page shows them in the level's supplementary information.
INSERT OR IGNORE INTO norm_diverse_tekster_text (lsnnr, languageid, lsnbet) VALUES
    ('S', 'no', 'Standardsort'), ('S', 'sv', 'Standardsort'),
    ('M', 'no', 'Målesort'), ('M', 'sv', 'Mätsort'),
    ('N0', 'no', 'Ingen nitrogen'), ('N0', 'sv', 'Inget kväve'),
    ('NOPT', 'no', 'Optimal nitrogen'), ('NOPT', 'sv', 'Optimalt kväve');
