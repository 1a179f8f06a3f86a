-- Two people on one trial's measurements: a parameter code is added once to a measurement time, an
-- approved parameter's values are written only after its approval is undone, and a variety stored
-- over another person's change of crop belongs to the crop. A measurement time made as a row of the
-- register's dataset gets its code and origin here, as the method that makes one gives them.

INSERT OR REPLACE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'AppServer', 'string.maalparmToGange', 'Du kan ikke oprette samme måleparameter to gange i samme måletid.'),
    ('en', 'AppServer', 'string.maalparmToGange', 'The same measurement parameter cannot be added twice to one measurement time.'),
    ('no', 'AppServer', 'string.maalparmToGange', 'Du kan ikke opprette samme måleparameter to ganger i samme måletid.'),
    ('sv', 'AppServer', 'string.maalparmToGange', 'Samma mätparameter kan inte skapas två gånger i samma mättid.'),
    ('da', 'AppServer', 'string.maalparmGodkendt', 'Du kan ikke rette i måleparametrens data, for denne er godkendt.'),
    ('en', 'AppServer', 'string.maalparmGodkendt', 'The measurement parameter is approved, so its data cannot be changed.'),
    ('no', 'AppServer', 'string.maalparmGodkendt', 'Måleparameteren er godkjent, så dataene kan ikke endres.'),
    ('sv', 'AppServer', 'string.maalparmGodkendt', 'Mätparametern är godkänd, så dess data kan inte ändras.'),
    ('da', 'frmMain', 'string.sortIkkeIAfgroede', 'Sorten %1 hører ikke til afgrøden %2. Vælg en anden handling, og vælg derefter sorten på siden.'),
    ('en', 'frmMain', 'string.sortIkkeIAfgroede', 'The variety %1 does not belong to the crop %2. Choose another action, and then choose the variety on the page.'),
    ('no', 'frmMain', 'string.sortIkkeIAfgroede', 'Sorten %1 hører ikke til kulturen %2. Velg en annen handling, og velg deretter sorten på siden.'),
    ('sv', 'frmMain', 'string.sortIkkeIAfgroede', 'Sorten %1 hör inte till grödan %2. Välj en annan åtgärd och välj sedan sorten på sidan.');

-- A new time without a code takes the trial's next one ("M01", "M02" ...); its origin is the client's.
CREATE TRIGGER IF NOT EXISTS maaltid_code_on_insert AFTER INSERT ON maaltid
WHEN NEW.MAALTID IS NULL OR trim(NEW.MAALTID) = '' OR NEW.MAAL_OPR IS NULL
BEGIN
    UPDATE maaltid SET MAAL_OPR = coalesce(NEW.MAAL_OPR, 'C'),
        MAALTID = coalesce(nullif(trim(NEW.MAALTID), ''), printf('M%02d', coalesce((SELECT
            max(CAST(substr(o.MAALTID, 2) AS INTEGER)) FROM maaltid o WHERE o.kardex_id = NEW.kardex_id
            AND o.id <> NEW.id AND o.MAALTID GLOB 'M[0-9][0-9]'), 0) + 1))
    WHERE id = NEW.id;
END;
