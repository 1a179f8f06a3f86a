-- Column titles of the measurement-parameter picker: the parameter and its standard level.
INSERT INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'frmNorm07', 'string.colMaaleparameter', 'Måleparameter'),
    ('en', 'frmNorm07', 'string.colMaaleparameter', 'Measurement parameter'),
    ('no', 'frmNorm07', 'string.colMaaleparameter', 'Måleparameter'),
    ('sv', 'frmNorm07', 'string.colMaaleparameter', 'Mätparameter'),
    ('da', 'frmNorm07', 'string.colStdNiveau', 'Std. niveau'),
    ('en', 'frmNorm07', 'string.colStdNiveau', 'Std. level'),
    ('no', 'frmNorm07', 'string.colStdNiveau', 'Std. nivå'),
    ('sv', 'frmNorm07', 'string.colStdNiveau', 'Std. nivå');
