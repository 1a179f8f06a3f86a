-- A number its field cannot keep as typed, and an amount below zero: the client's message
-- (module "global") and the server's refusal (module "AppServer"), in all four languages.

INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'global', 'string.feltTalForStort', '"%2" er for stort til feltet "%1" og kan ikke gemmes, som det er skrevet.'),
    ('en', 'global', 'string.feltTalForStort', '"%2" is too large for the field "%1" and cannot be kept as typed.'),
    ('no', 'global', 'string.feltTalForStort', '"%2" er for stort for feltet "%1" og kan ikke lagres slik det er skrevet.'),
    ('sv', 'global', 'string.feltTalForStort', '"%2" är för stort för fältet "%1" och kan inte sparas som det är skrivet.'),
    ('da', 'global', 'string.feltTalNegativt', '"%2" kan ikke bruges i feltet "%1": tallet må ikke være negativt.'),
    ('en', 'global', 'string.feltTalNegativt', '"%2" cannot be used in the field "%1": the number may not be negative.'),
    ('no', 'global', 'string.feltTalNegativt', '"%2" kan ikke brukes i feltet "%1": tallet kan ikke være negativt.'),
    ('sv', 'global', 'string.feltTalNegativt', '"%2" kan inte användas i fältet "%1": talet får inte vara negativt.'),
    ('da', 'AppServer', 'string.fieldNumberTooLarge', 'Tallet i %1 er for stort til at blive gemt, som det er skrevet: %2.'),
    ('en', 'AppServer', 'string.fieldNumberTooLarge', 'The number in %1 is too large to be kept as typed: %2.'),
    ('no', 'AppServer', 'string.fieldNumberTooLarge', 'Tallet i %1 er for stort til å lagres slik det er skrevet: %2.'),
    ('sv', 'AppServer', 'string.fieldNumberTooLarge', 'Talet i %1 är för stort för att sparas som det är skrivet: %2.'),
    ('da', 'AppServer', 'string.fieldNegative', 'Tallet i %1 kan ikke være negativt: %2.'),
    ('en', 'AppServer', 'string.fieldNegative', 'The number in %1 may not be negative: %2.'),
    ('no', 'AppServer', 'string.fieldNegative', 'Tallet i %1 kan ikke være negativt: %2.'),
    ('sv', 'AppServer', 'string.fieldNegative', 'Talet i %1 får inte vara negativt: %2.');
