-- The wizard's word for a design its producers cannot make from the counts chosen.
INSERT INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'dlDesignGuide', 'string.designKanIkkeDannes', 'Designet kan ikke dannes med de valgte led, gentagelser og rækker.'),
    ('en', 'dlDesignGuide', 'string.designKanIkkeDannes', 'The design cannot be made with the chosen levels, replicates and rows.'),
    ('no', 'dlDesignGuide', 'string.designKanIkkeDannes', 'Designet kan ikke lages med de valgte leddene, gjentakene og rekkene.'),
    ('sv', 'dlDesignGuide', 'string.designKanIkkeDannes', 'Designen kan inte skapas med de valda leden, upprepningarna och raderna.');
