-- The trial plan says an approval the server did not answer at a lost connection is unconfirmed.
INSERT OR REPLACE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'frmTpMain', 'string.approvalNotConfirmed', 'Serveren nåede ikke at bekræfte godkendelsen af forsøgsplanen, fordi forbindelsen blev afbrudt. Se i listen over forsøgsplaner, om planen er godkendt.'),
    ('en', 'frmTpMain', 'string.approvalNotConfirmed', 'The server did not confirm the approval of the trial plan, because the connection was lost. See in the list of trial plans whether the plan is approved.'),
    ('no', 'frmTpMain', 'string.approvalNotConfirmed', 'Serveren rakk ikke å bekrefte godkjenningen av forsøksplanen, fordi forbindelsen ble brutt. Se i listen over forsøksplaner om planen er godkjent.'),
    ('sv', 'frmTpMain', 'string.approvalNotConfirmed', 'Servern hann inte bekräfta godkännandet av försöksplanen, eftersom anslutningen bröts. Se i listan över försöksplaner om planen är godkänd.');
