-- The measurement page's word for a parameter another person deleted, in the four languages.
INSERT INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'frameMp', 'string.mpSlettetAfAnden', 'Måleparameteren %s findes ikke længere: en anden bruger har slettet den.'),
    ('en', 'frameMp', 'string.mpSlettetAfAnden', 'The measurement parameter %s no longer exists: another user has deleted it.'),
    ('no', 'frameMp', 'string.mpSlettetAfAnden', 'Måleparameteren %s finnes ikke lenger: en annen bruker har slettet den.'),
    ('sv', 'frameMp', 'string.mpSlettetAfAnden', 'Mätparametern %s finns inte längre: en annan användare har tagit bort den.');

-- The server's word for a level changed on a parameter another person activated meanwhile.
INSERT INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'AppServer', 'string.niveauEfterAktivering', 'Måleparametrens niveau kan ikke skiftes, for den er aktiveret.'),
    ('en', 'AppServer', 'string.niveauEfterAktivering', 'The measurement parameter''s level cannot be changed, for it has been activated.'),
    ('no', 'AppServer', 'string.niveauEfterAktivering', 'Måleparameterens nivå kan ikke endres, for den er aktivert.'),
    ('sv', 'AppServer', 'string.niveauEfterAktivering', 'Mätparameterns nivå kan inte ändras, eftersom den har aktiverats.');
