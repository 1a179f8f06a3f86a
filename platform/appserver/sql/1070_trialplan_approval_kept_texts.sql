-- A plan's approval kept at a lost connection: how the kept line names it, and what the plan window
-- tells its person, in four languages.
INSERT OR REPLACE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'frmTpMain', 'string.keptApproval', 'Godkendelse af forsøgsplan'),
    ('en', 'frmTpMain', 'string.keptApproval', 'Approval of trial plan'),
    ('no', 'frmTpMain', 'string.keptApproval', 'Godkjenning av forsøksplan'),
    ('sv', 'frmTpMain', 'string.keptApproval', 'Godkännande av försöksplan'),
    ('da', 'frmTpMain', 'string.keptApprovalWords', 'Forsøgsplan %1, deadline %2'),
    ('en', 'frmTpMain', 'string.keptApprovalWords', 'Trial plan %1, deadline %2'),
    ('no', 'frmTpMain', 'string.keptApprovalWords', 'Forsøksplan %1, frist %2'),
    ('sv', 'frmTpMain', 'string.keptApprovalWords', 'Försöksplan %1, deadline %2'),
    ('da', 'frmTpMain', 'string.keptApprovalWordsNoDeadline', 'Forsøgsplan %1'),
    ('en', 'frmTpMain', 'string.keptApprovalWordsNoDeadline', 'Trial plan %1'),
    ('no', 'frmTpMain', 'string.keptApprovalWordsNoDeadline', 'Forsøksplan %1'),
    ('sv', 'frmTpMain', 'string.keptApprovalWordsNoDeadline', 'Försöksplan %1'),
    ('da', 'frmTpMain', 'string.approvalKept', 'Forbindelsen til serveren blev afbrudt, mens godkendelsen af forsøgsplanen blev sendt. Godkendelsen er bevaret og tilbydes dig igen, når du logger på; den gemmes kun én gang.'),
    ('en', 'frmTpMain', 'string.approvalKept', 'The connection to the server was lost while the approval of the trial plan was being sent. The approval is kept and offered to you again when you sign in; it is stored only once.'),
    ('no', 'frmTpMain', 'string.approvalKept', 'Forbindelsen til serveren ble brutt mens godkjenningen av forsøksplanen ble sendt. Godkjenningen er bevart og tilbys deg igjen når du logger på; den lagres bare én gang.'),
    ('sv', 'frmTpMain', 'string.approvalKept', 'Anslutningen till servern bröts medan godkännandet av försöksplanen skickades. Godkännandet är bevarat och erbjuds dig igen när du loggar in; det sparas bara en gång.');
