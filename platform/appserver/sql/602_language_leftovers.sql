-- Texts of a note's attachment that showed Danish in every language.
INSERT INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'dlNotat', 'string.attachmentNotSaved', 'Vedhæftningen kunne ikke gemmes.'),
    ('en', 'dlNotat', 'string.attachmentNotSaved', 'The attachment could not be saved.'),
    ('no', 'dlNotat', 'string.attachmentNotSaved', 'Vedlegget kunne ikke lagres.'),
    ('sv', 'dlNotat', 'string.attachmentNotSaved', 'Bilagan kunde inte sparas.'),
    ('da', 'dlNotat', 'string.pictureFiles', 'Billeder'),
    ('en', 'dlNotat', 'string.pictureFiles', 'Pictures'),
    ('no', 'dlNotat', 'string.pictureFiles', 'Bilder'),
    ('sv', 'dlNotat', 'string.pictureFiles', 'Bilder'),
    ('da', 'dlNotat', 'string.documentFiles', 'Dokumenter'),
    ('en', 'dlNotat', 'string.documentFiles', 'Documents'),
    ('no', 'dlNotat', 'string.documentFiles', 'Dokumenter'),
    ('sv', 'dlNotat', 'string.documentFiles', 'Dokument');

-- Swedish names the handheld terminal one way: "handdator".
UPDATE language_strings
SET text = replace(replace(replace(replace(replace(replace(replace(replace(text,
    'handterminalens', 'handdatorns'), 'handterminalen', 'handdatorn'), 'handterminaler', 'handdatorer'),
    'handterminal', 'handdator'),
    'Handterminalens', 'Handdatorns'), 'Handterminalen', 'Handdatorn'), 'Handterminaler', 'Handdatorer'),
    'Handterminal', 'Handdator')
WHERE languageid = 'sv' AND text LIKE '%handterminal%';

-- The columns of the treatment picker's lists.
INSERT INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'frmNorm03_06', 'grNorm01_02.Columns[0].DisplayLabel', 'Afgrøde'),
    ('en', 'frmNorm03_06', 'grNorm01_02.Columns[0].DisplayLabel', 'Crop'),
    ('no', 'frmNorm03_06', 'grNorm01_02.Columns[0].DisplayLabel', 'Kultur'),
    ('sv', 'frmNorm03_06', 'grNorm01_02.Columns[0].DisplayLabel', 'Gröda'),
    ('da', 'frmNorm03_06', 'grNorm01_02.Columns[1].DisplayLabel', 'Enhed'),
    ('en', 'frmNorm03_06', 'grNorm01_02.Columns[1].DisplayLabel', 'Unit'),
    ('no', 'frmNorm03_06', 'grNorm01_02.Columns[1].DisplayLabel', 'Enhet'),
    ('sv', 'frmNorm03_06', 'grNorm01_02.Columns[1].DisplayLabel', 'Enhet'),
    ('da', 'frmNorm03_06', 'grNorm02.Columns[0].DisplayLabel', 'Sorter'),
    ('en', 'frmNorm03_06', 'grNorm02.Columns[0].DisplayLabel', 'Varieties'),
    ('no', 'frmNorm03_06', 'grNorm02.Columns[0].DisplayLabel', 'Sorter'),
    ('sv', 'frmNorm03_06', 'grNorm02.Columns[0].DisplayLabel', 'Sorter'),
    ('da', 'frmNorm03_06', 'grNorm02.Columns[1].DisplayLabel', 'Enhed'),
    ('en', 'frmNorm03_06', 'grNorm02.Columns[1].DisplayLabel', 'Unit'),
    ('no', 'frmNorm03_06', 'grNorm02.Columns[1].DisplayLabel', 'Enhet'),
    ('sv', 'frmNorm03_06', 'grNorm02.Columns[1].DisplayLabel', 'Enhet'),
    ('da', 'frmNorm03_06', 'grNorm03_06.Columns[0].DisplayLabel', 'Middel'),
    ('en', 'frmNorm03_06', 'grNorm03_06.Columns[0].DisplayLabel', 'Product'),
    ('no', 'frmNorm03_06', 'grNorm03_06.Columns[0].DisplayLabel', 'Middel'),
    ('sv', 'frmNorm03_06', 'grNorm03_06.Columns[0].DisplayLabel', 'Medel'),
    ('da', 'frmNorm03_06', 'grNorm03_06.Columns[1].DisplayLabel', 'Enhed'),
    ('en', 'frmNorm03_06', 'grNorm03_06.Columns[1].DisplayLabel', 'Unit'),
    ('no', 'frmNorm03_06', 'grNorm03_06.Columns[1].DisplayLabel', 'Enhet'),
    ('sv', 'frmNorm03_06', 'grNorm03_06.Columns[1].DisplayLabel', 'Enhet');
