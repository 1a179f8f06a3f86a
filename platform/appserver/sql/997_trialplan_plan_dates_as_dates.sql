-- A treatment time's recommended date and a plan's establishment, dispatch and allotment deadline dates
-- are dates: those saved with a time of day ("2025-11-15T00:00:00.000") get the form the plan pages now
-- store ("2025-11-15"), so comparing and sorting the stored text holds.
UPDATE forsbehp SET DATO1 = date(DATO1) WHERE DATO1 IS NOT NULL AND date(DATO1) IS NOT NULL AND DATO1 <> date(DATO1);
UPDATE planid SET FORDDATO = date(FORDDATO)
    WHERE FORDDATO IS NOT NULL AND date(FORDDATO) IS NOT NULL AND FORDDATO <> date(FORDDATO);
UPDATE planid SET ANL_DATO = date(ANL_DATO)
    WHERE ANL_DATO IS NOT NULL AND date(ANL_DATO) IS NOT NULL AND ANL_DATO <> date(ANL_DATO);
UPDATE planid SET UDS_DATO = date(UDS_DATO)
    WHERE UDS_DATO IS NOT NULL AND date(UDS_DATO) IS NOT NULL AND UDS_DATO <> date(UDS_DATO);
