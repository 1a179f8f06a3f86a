-- The development curve of each crop in each host year: the day a crop of normal earliness
-- reaches a growth stage. Activities planned by stage are dated from it (stadium_dato), moved
-- one week per step of the crop's earliness that the trial unit sets for the year.
CREATE TABLE udviklingskurve (afgrnr TEXT NOT NULL, hostaar TEXT NOT NULL, stadium TEXT NOT NULL,
    dato TEXT NOT NULL, PRIMARY KEY (afgrnr, hostaar, stadium));

-- Winter wheat (1) is sown the autumn before its host year; spring barley (2) and beet (3) in the spring.
INSERT INTO udviklingskurve (afgrnr, hostaar, stadium, dato) VALUES
    ('1', '2024', '10', '2023-10-02'), ('1', '2024', '30', '2024-04-08'), ('1', '2024', '59', '2024-06-03'),
    ('1', '2024', '89', '2024-08-01'),
    ('1', '2025', '10', '2024-10-01'), ('1', '2025', '30', '2025-04-10'), ('1', '2025', '59', '2025-06-05'),
    ('1', '2025', '89', '2025-08-05'),
    ('1', '2026', '10', '2025-10-06'), ('1', '2026', '30', '2026-04-14'), ('1', '2026', '59', '2026-06-08'),
    ('1', '2026', '89', '2026-08-07'),
    ('2', '2024', '10', '2024-04-22'), ('2', '2024', '30', '2024-05-27'), ('2', '2024', '59', '2024-06-24'),
    ('2', '2024', '89', '2024-08-12'),
    ('2', '2025', '10', '2025-04-20'), ('2', '2025', '30', '2025-05-25'), ('2', '2025', '59', '2025-06-25'),
    ('2', '2025', '89', '2025-08-10'),
    ('2', '2026', '10', '2026-04-24'), ('2', '2026', '30', '2026-05-29'), ('2', '2026', '59', '2026-06-27'),
    ('2', '2026', '89', '2026-08-14'),
    ('3', '2025', 'R1', '2025-05-12'), ('3', '2026', 'R1', '2026-05-15');

-- Unit 11 finds its winter wheat early in 2026: its stage-planned activities come a week sooner.
INSERT INTO basetidlighed (tvk_nr, hostaar, afgrnr, tidlighed) VALUES (11, '2026', '1', 2);

-- Activities planned only by stage: the weekly plan dates them from the curve.
INSERT INTO aktivitet (kardex_id, Maaltid, MtBet, Status, Stadium1, Dato1, PlanStadium, PlanDato, Type, Tekst, UgeFlyt) VALUES
    (6, NULL, 'Ved skridning', 'Planlagt', NULL, NULL, '59', NULL, 'A', 'Svampesprøjtning ved skridning', 0),
    (3, NULL, 'Ved strækning', 'Planlagt', NULL, NULL, '30', NULL, 'A', 'Bedøm ukrudt', 0);
