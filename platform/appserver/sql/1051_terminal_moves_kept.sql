-- A move of a trial on or off a handheld terminal kept at a lost connection: how the kept line names it, in four
-- languages.
INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'frmHtLists', 'string.keptFlytTilTerminal', 'Flyttet til håndterminal'),
    ('en', 'frmHtLists', 'string.keptFlytTilTerminal', 'Moved to handheld terminal'),
    ('no', 'frmHtLists', 'string.keptFlytTilTerminal', 'Flyttet til håndterminal'),
    ('sv', 'frmHtLists', 'string.keptFlytTilTerminal', 'Flyttat till handterminal'),
    ('da', 'frmHtLists', 'string.keptFjernFraTerminal', 'Fjernet fra håndterminal'),
    ('en', 'frmHtLists', 'string.keptFjernFraTerminal', 'Removed from handheld terminal'),
    ('no', 'frmHtLists', 'string.keptFjernFraTerminal', 'Fjernet fra håndterminal'),
    ('sv', 'frmHtLists', 'string.keptFjernFraTerminal', 'Borttaget från handterminal');
