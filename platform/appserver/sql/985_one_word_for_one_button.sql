-- One Danish word for Cancel, the one of the standard buttons: "Annuller" on every dialog.
UPDATE language_strings SET text = replace(text, 'Annullér', 'Annuller')
    WHERE languageid = 'da' AND replace(text, '&', '') = 'Annullér';

-- The reconcile dialog's choice that undoes the person's change is not its Cancel button.
UPDATE language_strings SET text = 'Revert'
    WHERE languageid = 'en' AND application_module = 'ReconcileErrorForm' AND text_name = 'rbCancel.caption';
