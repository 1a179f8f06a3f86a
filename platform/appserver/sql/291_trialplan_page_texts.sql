-- Texts of the plan window's extend results, the treatment grid's unknown crop, the
-- measurement picker's refusal after a change of plan.
INSERT OR REPLACE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'frmTpMain', 'string.msgNextYearPlanExists', 'Næste års forsøgsplan %1 findes allerede. Vælg høstår %2 i listen over forsøgsplaner for at se den.'),
    ('en', 'frmTpMain', 'string.msgNextYearPlanExists', 'Next year''s trial plan %1 exists already. Choose harvest year %2 in the list of trial plans to see it.'),
    ('no', 'frmTpMain', 'string.msgNextYearPlanExists', 'Neste års forsøksplan %1 finnes allerede. Velg høsteår %2 i listen over forsøksplaner for å se den.'),
    ('sv', 'frmTpMain', 'string.msgNextYearPlanExists', 'Nästa års försöksplan %1 finns redan. Välj skördeår %2 i listan över försöksplaner för att se den.'),
    ('da', 'frmTpMain', 'string.msgPlanForlaenget', 'Forsøgsplanen er forlænget. Næste års plan er %1 (høstår %2).'),
    ('en', 'frmTpMain', 'string.msgPlanForlaenget', 'The trial plan has been extended. Next year''s plan is %1 (harvest year %2).'),
    ('no', 'frmTpMain', 'string.msgPlanForlaenget', 'Forsøksplanen er forlenget. Neste års plan er %1 (høsteår %2).'),
    ('sv', 'frmTpMain', 'string.msgPlanForlaenget', 'Försöksplanen är förlängd. Nästa års plan är %1 (skördeår %2).'),
    ('da', 'frmTpMain', 'string.afgrIkkeFundet', 'Afgrøde ikke fundet: %1'),
    ('en', 'frmTpMain', 'string.afgrIkkeFundet', 'Crop not found: %1'),
    ('no', 'frmTpMain', 'string.afgrIkkeFundet', 'Avling ikke funnet: %1'),
    ('sv', 'frmTpMain', 'string.afgrIkkeFundet', 'Gröda hittades inte: %1'),
    ('da', 'frMaalparmP', 'string.vaelgMaaltid', 'Vælg den måletid i den aktuelle plan, som måleparameteren skal tilføjes.'),
    ('en', 'frMaalparmP', 'string.vaelgMaaltid', 'Choose the measurement time of the current plan that the parameter is to be added to.'),
    ('no', 'frMaalparmP', 'string.vaelgMaaltid', 'Velg målingstidspunktet i den aktuelle planen som måleparameteren skal legges til.'),
    ('sv', 'frMaalparmP', 'string.vaelgMaaltid', 'Välj den mättidpunkt i den aktuella planen som mätparametern ska läggas till.');
