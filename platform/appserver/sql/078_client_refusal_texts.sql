-- Refusals the program words itself: a field that must have a value, a row another user
-- deleted, the question that stands in for the reconcile dialog, an approved design
-- whose approval stays because of its measurements, and a key typed into a grid cell that
-- takes none. Four languages each.

INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'global', 'string.feltSkalUdfyldes', 'Feltet "%1" skal udfyldes.'),
    ('en', 'global', 'string.feltSkalUdfyldes', 'The field "%1" must be filled in.'),
    ('no', 'global', 'string.feltSkalUdfyldes', 'Feltet "%1" må fylles ut.'),
    ('sv', 'global', 'string.feltSkalUdfyldes', 'Fältet "%1" måste fyllas i.'),
    ('da', 'ReconcileErrorForm', 'string.andenBrugerHarSlettet', 'En anden bruger har slettet de data, du har forsøgt at ændre. Derfor går nogle eller alle dine ændringer tabt.'),
    ('en', 'ReconcileErrorForm', 'string.andenBrugerHarSlettet', 'Another user has deleted the data you tried to change. Some or all of your changes are therefore lost.'),
    ('no', 'ReconcileErrorForm', 'string.andenBrugerHarSlettet', 'En annen bruker har slettet dataene du har prøvd å endre. Derfor går noen eller alle endringene dine tapt.'),
    ('sv', 'ReconcileErrorForm', 'string.andenBrugerHarSlettet', 'En annan användare har tagit bort de data som du har försökt ändra. Därför går några eller alla dina ändringar förlorade.'),
    ('da', 'ReconcileErrorForm', 'string.ignoreOrCancel', 'Ignorer: behold ændringen. Annuller: fortryd den.'),
    ('en', 'ReconcileErrorForm', 'string.ignoreOrCancel', 'Ignore: keep the change. Cancel: undo it.'),
    ('no', 'ReconcileErrorForm', 'string.ignoreOrCancel', 'Ignorer: behold endringen. Avbryt: angre den.'),
    ('sv', 'ReconcileErrorForm', 'string.ignoreOrCancel', 'Ignorera: behåll ändringen. Avbryt: ångra den.'),
    ('da', 'frameDesign', 'string.designGodkendtMedMaaledata', 'Designet er godkendt, og forsøget har målinger, så godkendelsen kan ikke fjernes. Skal designet ændres, må målingerne slettes først; fjern derefter godkendelsen.'),
    ('en', 'frameDesign', 'string.designGodkendtMedMaaledata', 'The design is approved and the trial has measurements, so the approval cannot be removed. To change the design, delete the measurements first; then remove the approval.'),
    ('no', 'frameDesign', 'string.designGodkendtMedMaaledata', 'Designet er godkjent, og forsøket har målinger, så godkjenningen kan ikke fjernes. Skal designet endres, må målingene slettes først; fjern deretter godkjenningen.'),
    ('sv', 'frameDesign', 'string.designGodkendtMedMaaledata', 'Designen är godkänd och försöket har mätningar, så godkännandet kan inte tas bort. Ska designen ändras måste mätningarna tas bort först; ta därefter bort godkännandet.'),
    ('da', 'global', 'string.cellenTagerIkkeTekst', 'Der kan ikke skrives i "%1" i række %2.'),
    ('en', 'global', 'string.cellenTagerIkkeTekst', 'Nothing can be typed in "%1" in row %2.'),
    ('no', 'global', 'string.cellenTagerIkkeTekst', 'Det kan ikke skrives i "%1" i rad %2.'),
    ('sv', 'global', 'string.cellenTagerIkkeTekst', 'Det går inte att skriva i "%1" på rad %2.');
