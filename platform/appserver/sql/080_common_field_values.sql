-- The messages of a typed value its field refuses (a number, a date, a time,
-- Ja/Nej), naming the field, in all four languages.

INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'global', 'string.feltIkkeEtTal', '"%2" er ikke et gyldigt tal i feltet "%1".'),
    ('en', 'global', 'string.feltIkkeEtTal', '"%2" is not a valid number in the field "%1".'),
    ('no', 'global', 'string.feltIkkeEtTal', '"%2" er ikke et gyldig tall i feltet "%1".'),
    ('sv', 'global', 'string.feltIkkeEtTal', '"%2" är inte ett giltigt tal i fältet "%1".'),
    ('da', 'global', 'string.feltIkkeEtHeltal', '"%2" er ikke et gyldigt heltal i feltet "%1".'),
    ('en', 'global', 'string.feltIkkeEtHeltal', '"%2" is not a valid whole number in the field "%1".'),
    ('no', 'global', 'string.feltIkkeEtHeltal', '"%2" er ikke et gyldig heltall i feltet "%1".'),
    ('sv', 'global', 'string.feltIkkeEtHeltal', '"%2" är inte ett giltigt heltal i fältet "%1".'),
    ('da', 'global', 'string.feltIkkeEnDato', '"%2" er ikke en gyldig dato i feltet "%1". Dato indtastes som dd-mm-åååå.'),
    ('en', 'global', 'string.feltIkkeEnDato', '"%2" is not a valid date in the field "%1". Enter a date as dd-mm-yyyy.'),
    ('no', 'global', 'string.feltIkkeEnDato', '"%2" er ikke en gyldig dato i feltet "%1". Dato skrives som dd-mm-åååå.'),
    ('sv', 'global', 'string.feltIkkeEnDato', '"%2" är inte ett giltigt datum i fältet "%1". Datum skrivs som dd-mm-åååå.'),
    ('da', 'global', 'string.feltIkkeEtKlokkeslaet', '"%2" er ikke et gyldigt klokkeslæt i feltet "%1".'),
    ('en', 'global', 'string.feltIkkeEtKlokkeslaet', '"%2" is not a valid time in the field "%1".'),
    ('no', 'global', 'string.feltIkkeEtKlokkeslaet', '"%2" er ikke et gyldig klokkeslett i feltet "%1".'),
    ('sv', 'global', 'string.feltIkkeEtKlokkeslaet', '"%2" är inte ett giltigt klockslag i fältet "%1".'),
    ('da', 'global', 'string.feltIkkeJaNej', '"%2" er hverken Ja eller Nej i feltet "%1".'),
    ('en', 'global', 'string.feltIkkeJaNej', '"%2" is neither Yes nor No in the field "%1".'),
    ('no', 'global', 'string.feltIkkeJaNej', '"%2" er verken Ja eller Nei i feltet "%1".'),
    ('sv', 'global', 'string.feltIkkeJaNej', '"%2" är varken Ja eller Nej i fältet "%1".'),
    ('da', 'global', 'string.feltUgyldigVaerdi', '"%2" er ikke en gyldig værdi i feltet "%1".'),
    ('en', 'global', 'string.feltUgyldigVaerdi', '"%2" is not a valid value in the field "%1".'),
    ('no', 'global', 'string.feltUgyldigVaerdi', '"%2" er ikke en gyldig verdi i feltet "%1".'),
    ('sv', 'global', 'string.feltUgyldigVaerdi', '"%2" är inte ett giltigt värde i fältet "%1".');

-- A lost connection: what happened to the unsent changes, and how they come back.
INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'dtmCommon', 'string.restartRecoveryOffer', 'Næste gang du logger på, kan du se dem og gemme dem igen.'),
    ('en', 'dtmCommon', 'string.restartRecoveryOffer', 'The next time you sign in, you can see them and store them again.'),
    ('no', 'dtmCommon', 'string.restartRecoveryOffer', 'Neste gang du logger på, kan du se dem og lagre dem igjen.'),
    ('sv', 'dtmCommon', 'string.restartRecoveryOffer', 'Nästa gång du loggar in kan du se dem och spara dem igen.'),
    ('da', 'global', 'string.aendringerGemtVedAfbrydelse', 'Forbindelsen til serveren blev afbrudt, før nogle ændringer var gemt. De er gemt i mappen %1.' || char(10) || char(10) || 'Vil du se dem nu og gemme dem igen?'),
    ('en', 'global', 'string.aendringerGemtVedAfbrydelse', 'The connection to the server was lost before some changes were saved. They were kept in the folder %1.' || char(10) || char(10) || 'Do you want to see them now and store them again?'),
    ('no', 'global', 'string.aendringerGemtVedAfbrydelse', 'Forbindelsen til serveren ble brutt før noen endringer var lagret. De er lagret i mappen %1.' || char(10) || char(10) || 'Vil du se dem nå og lagre dem igjen?'),
    ('sv', 'global', 'string.aendringerGemtVedAfbrydelse', 'Anslutningen till servern bröts innan några ändringar hade sparats. De har sparats i mappen %1.' || char(10) || char(10) || 'Vill du se dem nu och spara dem igen?');
