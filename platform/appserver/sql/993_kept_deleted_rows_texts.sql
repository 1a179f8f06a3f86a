-- The words that name a parameter's ticks in a kept line.
INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'frmTpMain', 'string.keptAnalyse', 'Analyse'),
    ('en', 'frmTpMain', 'string.keptAnalyse', 'Analysis'),
    ('no', 'frmTpMain', 'string.keptAnalyse', 'Analyse'),
    ('sv', 'frmTpMain', 'string.keptAnalyse', 'Analys'),
    ('da', 'frmTpMain', 'string.keptGentagelse', 'Gentagelse'),
    ('en', 'frmTpMain', 'string.keptGentagelse', 'Replicate'),
    ('no', 'frmTpMain', 'string.keptGentagelse', 'Gjentak'),
    ('sv', 'frmTpMain', 'string.keptGentagelse', 'Upprepning'),
    ('da', 'frmTpMain', 'string.keptFaktor', 'Faktor'),
    ('en', 'frmTpMain', 'string.keptFaktor', 'Factor'),
    ('no', 'frmTpMain', 'string.keptFaktor', 'Faktor'),
    ('sv', 'frmTpMain', 'string.keptFaktor', 'Faktor');
