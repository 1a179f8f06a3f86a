-- The development switch's notice at the version check, in the four languages.
INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'frmLogin', 'string.sysstatusUdvikling', 'Aktuelle sysstatus++ i tabellen pcvl_dbsetup står ikke til OK. Normalt vil programmet lukkes herefter, men fordi "Development" parametret er angivet startes programmet alligevel efterfølgende. Sysstatus står til: "%1".'),
    ('en', 'frmLogin', 'string.sysstatusUdvikling', 'The current system status in the table pcvl_dbsetup is not OK. Normally the program would close now, but because the "Development" parameter is given the program starts all the same. The system status is: "%1".'),
    ('no', 'frmLogin', 'string.sysstatusUdvikling', 'Gjeldende systemstatus i tabellen pcvl_dbsetup står ikke til OK. Normalt vil programmet lukkes nå, men fordi parameteren "Development" er angitt, starter programmet likevel. Systemstatus er: "%1".'),
    ('sv', 'frmLogin', 'string.sysstatusUdvikling', 'Aktuell systemstatus i tabellen pcvl_dbsetup är inte OK. Normalt stängs programmet nu, men eftersom parametern "Development" är angiven startar programmet ändå. Systemstatus är: "%1".');

-- The "too old" dialog's buttons and its refusal, in the four languages.
INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'dlCheckVersion', 'btnDownload.caption', 'Download'),
    ('en', 'dlCheckVersion', 'btnDownload.caption', 'Download'),
    ('no', 'dlCheckVersion', 'btnDownload.caption', 'Last ned'),
    ('sv', 'dlCheckVersion', 'btnDownload.caption', 'Ladda ned'),
    ('da', 'dlCheckVersion', 'OKBtn.caption', 'Annuller'),
    ('en', 'dlCheckVersion', 'OKBtn.caption', 'Cancel'),
    ('no', 'dlCheckVersion', 'OKBtn.caption', 'Avbryt'),
    ('sv', 'dlCheckVersion', 'OKBtn.caption', 'Avbryt'),
    ('da', 'dlCheckVersion', 'string.browserStartFejl', 'Fejl: Browseren kunne ikke startes.'),
    ('en', 'dlCheckVersion', 'string.browserStartFejl', 'Error: Could not start your Internet Explorer'),
    ('no', 'dlCheckVersion', 'string.browserStartFejl', 'Feil: Nettleseren kunne ikke startes.'),
    ('sv', 'dlCheckVersion', 'string.browserStartFejl', 'Fel: Webbläsaren kunde inte startas.');
