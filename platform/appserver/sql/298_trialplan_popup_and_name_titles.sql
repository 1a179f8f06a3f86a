-- The trial-treatment grid's product columns are titled "Navn" (the group headers above them
-- say which product they name), and the measurement page's menu copies its grid to the clipboard.
INSERT OR REPLACE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'frForsbehp', 'grFb.Navn', 'Navn'), ('en', 'frForsbehp', 'grFb.Navn', 'Name'),
    ('no', 'frForsbehp', 'grFb.Navn', 'Navn'), ('sv', 'frForsbehp', 'grFb.Navn', 'Namn'),
    ('da', 'frForsbehp', 'grFb.SekNavn', 'Navn'), ('en', 'frForsbehp', 'grFb.SekNavn', 'Name'),
    ('no', 'frForsbehp', 'grFb.SekNavn', 'Navn'), ('sv', 'frForsbehp', 'grFb.SekNavn', 'Namn'),
    ('da', 'frmTpMain', 'acCopyToClipboard.caption', 'Kopier til klippebord'),
    ('en', 'frmTpMain', 'acCopyToClipboard.caption', 'Copy to clipboard'),
    ('no', 'frmTpMain', 'acCopyToClipboard.caption', 'Kopier til utklippstavlen'),
    ('sv', 'frmTpMain', 'acCopyToClipboard.caption', 'Kopiera till urklipp');
