-- The measurement page's words for a time or parameter another person deleted meanwhile.
INSERT OR REPLACE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'frMaalparmP', 'string.maaltidSlettet', 'Måletiden %1 findes ikke længere: en anden bruger har slettet den. Træet viser nu de måletider, der er gemt.'),
    ('en', 'frMaalparmP', 'string.maaltidSlettet', 'Measurement time %1 no longer exists: another user has deleted it. The tree now shows the measurement times that are stored.'),
    ('no', 'frMaalparmP', 'string.maaltidSlettet', 'Målingstidspunktet %1 finnes ikke lenger: en annen bruker har slettet det. Treet viser nå de målingstidspunktene som er lagret.'),
    ('sv', 'frMaalparmP', 'string.maaltidSlettet', 'Mättidpunkten %1 finns inte längre: en annan användare har tagit bort den. Trädet visar nu de mättidpunkter som är sparade.'),
    ('da', 'frMaalparmP', 'string.maalparmSlettet', 'Måleparameteren findes ikke længere i måletiden %1: en anden bruger har slettet den. Træet viser nu de måleparametre, der er gemt.'),
    ('en', 'frMaalparmP', 'string.maalparmSlettet', 'The measurement parameter no longer exists at measurement time %1: another user has deleted it. The tree now shows the measurement parameters that are stored.'),
    ('no', 'frMaalparmP', 'string.maalparmSlettet', 'Måleparameteren finnes ikke lenger i målingstidspunktet %1: en annen bruker har slettet den. Treet viser nå de måleparametrene som er lagret.'),
    ('sv', 'frMaalparmP', 'string.maalparmSlettet', 'Mätparametern finns inte längre i mättidpunkten %1: en annan användare har tagit bort den. Trädet visar nu de mätparametrar som är sparade.');
