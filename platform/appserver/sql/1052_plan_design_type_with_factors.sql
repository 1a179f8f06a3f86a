-- A plan's design type stored with its factors in one call: how a kept line names it, and the server's refusals,
-- in four languages.
INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'frmTpMain', 'string.keptForsoegstype', 'Forsøgstype'),
    ('en', 'frmTpMain', 'string.keptForsoegstype', 'Design type'),
    ('no', 'frmTpMain', 'string.keptForsoegstype', 'Forsøkstype'),
    ('sv', 'frmTpMain', 'string.keptForsoegstype', 'Försökstyp'),
    ('da', 'frmTpMain', 'string.keptForsoegstypeWords', 'Plan %1: %2 → %3'),
    ('en', 'frmTpMain', 'string.keptForsoegstypeWords', 'Plan %1: %2 → %3'),
    ('no', 'frmTpMain', 'string.keptForsoegstypeWords', 'Plan %1: %2 → %3'),
    ('sv', 'frmTpMain', 'string.keptForsoegstypeWords', 'Plan %1: %2 → %3'),
    ('da', 'AppServer', 'string.planDesignTypeChanged', 'En anden bruger har ændret planens forsøgstype, efter du åbnede planen. Intet er ændret.'),
    ('en', 'AppServer', 'string.planDesignTypeChanged', 'Another user changed the plan''s design type after you opened the plan. Nothing was changed.'),
    ('no', 'AppServer', 'string.planDesignTypeChanged', 'En annen bruker har endret planens forsøkstype etter at du åpnet planen. Ingenting er endret.'),
    ('sv', 'AppServer', 'string.planDesignTypeChanged', 'En annan användare har ändrat planens försökstyp efter att du öppnade planen. Ingenting har ändrats.'),
    ('da', 'AppServer', 'string.planDesignTypeUnknown', 'Forsøgstypen "%1" findes ikke.'),
    ('en', 'AppServer', 'string.planDesignTypeUnknown', 'The design type "%1" does not exist.'),
    ('no', 'AppServer', 'string.planDesignTypeUnknown', 'Forsøkstypen "%1" finnes ikke.'),
    ('sv', 'AppServer', 'string.planDesignTypeUnknown', 'Försökstypen "%1" finns inte.');
