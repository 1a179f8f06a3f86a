-- The sketch file dialog names its picture filters in the session's language.
INSERT OR REPLACE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'frSkitse', 'string.filterGif', 'GIF Files'),
    ('en', 'frSkitse', 'string.filterGif', 'GIF Files'),
    ('no', 'frSkitse', 'string.filterGif', 'GIF-filer'),
    ('sv', 'frSkitse', 'string.filterGif', 'GIF-filer'),
    ('da', 'frSkitse', 'string.filterJpeg', 'JPEG Image File'),
    ('en', 'frSkitse', 'string.filterJpeg', 'JPEG Image File'),
    ('no', 'frSkitse', 'string.filterJpeg', 'JPEG-bildefil'),
    ('sv', 'frSkitse', 'string.filterJpeg', 'JPEG-bildfil'),
    ('da', 'frSkitse', 'string.filterPng', 'PNG Image File'),
    ('en', 'frSkitse', 'string.filterPng', 'PNG Image File'),
    ('no', 'frSkitse', 'string.filterPng', 'PNG-bildefil'),
    ('sv', 'frSkitse', 'string.filterPng', 'PNG-bildfil');
