-- The Basis page names the plan's responsible consultant in Danish as the window has always said it,
-- with the note that a blank field means the trial leader.
UPDATE language_strings SET text = 'Planansvarlig (NB, hvis blank bruges forsøgsleder)'
    WHERE languageid = 'da' AND application_module = 'frBasis' AND text_name = 'lblPlanAnsvarligKonsNr.caption';
