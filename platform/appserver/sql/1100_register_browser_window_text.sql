-- The test menu's browser command when no browser window is kept, in all four languages.

INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'frmMain', 'string.ingenWebbrowser', 'Der er intet webbrowservindue!'),
    ('en', 'frmMain', 'string.ingenWebbrowser', 'No webbrowser instance!'),
    ('no', 'frmMain', 'string.ingenWebbrowser', 'Det finnes ikke noe nettleservindu!'),
    ('sv', 'frmMain', 'string.ingenWebbrowser', 'Det finns inget webbläsarfönster!');
