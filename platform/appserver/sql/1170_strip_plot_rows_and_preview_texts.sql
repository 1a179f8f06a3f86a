-- A strip plot whose rows fit neither layout is refused saying which row counts would do; the plan
-- design preview's own messages, in the session's language.
INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'fsDesign', 'string.stripPlotRaekker', 'Strip plot-designet kan ikke lægges ud, når antal rækker er %1: med %2 gentagelser og %3 led i faktor 2 skal antal rækker være %3 (gentagelserne side om side) eller %4 (hver gentagelse i sine egne rækker).'),
    ('en', 'fsDesign', 'string.stripPlotRaekker', 'The strip-plot design cannot be laid out when the number of rows is %1: with %2 replicates and %3 levels of factor 2 the number of rows must be %3 (the replicates side by side) or %4 (each replicate in rows of its own).'),
    ('no', 'fsDesign', 'string.stripPlotRaekker', 'Strip plot-designet kan ikke legges ut når antall rekker er %1: med %2 gjentak og %3 ledd i faktor 2 må antall rekker være %3 (gjentakene side om side) eller %4 (hvert gjentak i egne rekker).'),
    ('sv', 'fsDesign', 'string.stripPlotRaekker', 'Strip plot-designen kan inte läggas ut när antalet rader är %1: med %2 upprepningar och %3 led i faktor 2 måste antalet rader vara %3 (upprepningarna sida vid sida) eller %4 (varje upprepning i egna rader).'),
    ('da', 'fsDesign', 'string.stripPlotRaekkerEnGentagelse', 'Strip plot-designet kan ikke lægges ud, når antal rækker er %1: med én gentagelse og %2 led i faktor 2 skal antal rækker være %2.'),
    ('en', 'fsDesign', 'string.stripPlotRaekkerEnGentagelse', 'The strip-plot design cannot be laid out when the number of rows is %1: with one replicate and %2 levels of factor 2 the number of rows must be %2.'),
    ('no', 'fsDesign', 'string.stripPlotRaekkerEnGentagelse', 'Strip plot-designet kan ikke legges ut når antall rekker er %1: med ett gjentak og %2 ledd i faktor 2 må antall rekker være %2.'),
    ('sv', 'fsDesign', 'string.stripPlotRaekkerEnGentagelse', 'Strip plot-designen kan inte läggas ut när antalet rader är %1: med en upprepning och %2 led i faktor 2 måste antalet rader vara %2.'),
    ('da', 'dlDesignPlanId', 'string.ingenServerforbindelse', 'Ingen forbindelse til serveren: alpha designet kan ikke vises.'),
    ('en', 'dlDesignPlanId', 'string.ingenServerforbindelse', 'No connection to the server: the alpha design cannot be shown.'),
    ('no', 'dlDesignPlanId', 'string.ingenServerforbindelse', 'Ingen forbindelse til serveren: alfadesignet kan ikke vises.'),
    ('sv', 'dlDesignPlanId', 'string.ingenServerforbindelse', 'Ingen anslutning till servern: alfadesignen kan inte visas.'),
    ('da', 'dlDesignPlanId', 'string.failedOnIteration', 'Failed on iteration %1'),
    ('en', 'dlDesignPlanId', 'string.failedOnIteration', 'Failed on iteration %1'),
    ('no', 'dlDesignPlanId', 'string.failedOnIteration', 'Feilet ved gjennomløp %1'),
    ('sv', 'dlDesignPlanId', 'string.failedOnIteration', 'Misslyckades vid genomgång %1');
