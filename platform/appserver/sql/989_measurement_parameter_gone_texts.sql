-- The measurement page's word for a parameter another person deleted, in the four languages.
INSERT INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'frameMp', 'string.mpSlettetAfAnden', 'Måleparameteren %s findes ikke længere: en anden bruger har slettet den.'),
    ('en', 'frameMp', 'string.mpSlettetAfAnden', 'The measurement parameter %s no longer exists: another user has deleted it.'),
    ('no', 'frameMp', 'string.mpSlettetAfAnden', 'Måleparameteren %s finnes ikke lenger: en annen bruker har slettet den.'),
    ('sv', 'frameMp', 'string.mpSlettetAfAnden', 'Mätparametern %s finns inte längre: en annan användare har tagit bort den.');
