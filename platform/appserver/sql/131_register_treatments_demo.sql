-- Trial 3: the level without nitrogen is sprayed with the others at the same time, so every
-- level of factor 1 has a treatment time (the first row of the trial's treatments is a time).
INSERT INTO forsbeh (id, kardex_id, ledtxt_id, BEH_NR, UDFOERT, DATO, STADIUM, behtidnr, stadium1)
    VALUES (301, 3, 301, 1, 'Ja', '2025-04-10T00:00:00.000', '30', '130001', '');
