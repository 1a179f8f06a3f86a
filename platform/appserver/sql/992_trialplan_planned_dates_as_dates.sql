-- A measurement time's planned date is a date: times saved with a time of day ("2026-06-15T00:00:00.000")
-- get the form of the others ("2026-06-15"), so comparing and sorting the stored text holds.
UPDATE maaltidp SET DATO1 = date(DATO1) WHERE DATO1 IS NOT NULL AND date(DATO1) IS NOT NULL AND DATO1 <> date(DATO1);
