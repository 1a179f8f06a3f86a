-- The page numbers in the footer of printed pages.
INSERT INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'frmPrintBrowser', 'string.pageOf', 'Side %1 af %2'),
    ('en', 'frmPrintBrowser', 'string.pageOf', 'Page %1 of %2'),
    ('no', 'frmPrintBrowser', 'string.pageOf', 'Side %1 av %2'),
    ('sv', 'frmPrintBrowser', 'string.pageOf', 'Sida %1 av %2');
