-- A note's attachment keeps the name of the file it came from (the name alone, never a folder),
-- so that it is shown under that name later; attachments stored before have none.
ALTER TABLE notaterfoto ADD COLUMN FileName TEXT;

INSERT OR REPLACE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'AppServer', 'field.filename', 'Filnavn'),
    ('en', 'AppServer', 'field.filename', 'File name'),
    ('no', 'AppServer', 'field.filename', 'Filnavn'),
    ('sv', 'AppServer', 'field.filename', 'Filnamn'),
    ('da', 'AppServer', 'string.fileNameBare', 'Et filnavn er kun filens eget navn: uden mappe og uden styretegn.'),
    ('en', 'AppServer', 'string.fileNameBare', 'A file name is the file''s own name only: no folder and no control characters.'),
    ('no', 'AppServer', 'string.fileNameBare', 'Et filnavn er bare filens eget navn: uten mappe og uten kontrolltegn.'),
    ('sv', 'AppServer', 'string.fileNameBare', 'Ett filnamn är bara filens eget namn: utan mapp och utan styrtecken.');
