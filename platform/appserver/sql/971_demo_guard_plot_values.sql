-- The measurement value grids show every plot of the field, guards included (a guard's row is
-- named "Værn" and takes no value): the demo's plot-level parameters get the rows of their
-- trials' guard plots, as a parameter made now gets them.
INSERT INTO parcmaal (maalparm_id, INTNR, outlayer, UdenVaernNr)
SELECT m.id, d.INTNR, 0, d.UdenVaernNr
  FROM maalparm m JOIN design d ON d.kardex_id = m.kardex_id
 WHERE d.PARCTYPE IN ('VÆRN', 'VÆRN_A')
   AND EXISTS (SELECT 1 FROM parcmaal x WHERE x.maalparm_id = m.id)
   AND NOT EXISTS (SELECT 1 FROM parcmaal x WHERE x.maalparm_id = m.id AND x.INTNR = d.INTNR)
 ORDER BY m.id, d.INTNR;
