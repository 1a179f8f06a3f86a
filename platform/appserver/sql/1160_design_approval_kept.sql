-- An approval carries the layout its person saw and is kept at a lost connection: how the kept line names it,
-- what the design tab tells its person, and the server's refusal of a layout another person stored since, in four
-- languages.
INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'frameDs', 'string.keptDesignApproval', 'Godkendelse af design'),
    ('en', 'frameDs', 'string.keptDesignApproval', 'Approval of the design'),
    ('no', 'frameDs', 'string.keptDesignApproval', 'Godkjenning av design'),
    ('sv', 'frameDs', 'string.keptDesignApproval', 'Godkännande av design'),
    ('da', 'frameDs', 'string.keptDesignApprovalWords', '%1 parceller'),
    ('en', 'frameDs', 'string.keptDesignApprovalWords', '%1 plots'),
    ('no', 'frameDs', 'string.keptDesignApprovalWords', '%1 parseller'),
    ('sv', 'frameDs', 'string.keptDesignApprovalWords', '%1 parceller'),
    ('da', 'frameDs', 'string.godkendForbindelseBevaret', 'Forbindelsen til serveren blev afbrudt, mens designet blev godkendt. Godkendelsen er bevaret og tilbydes dig igen, når du logger på; den gemmes kun én gang.'),
    ('en', 'frameDs', 'string.godkendForbindelseBevaret', 'The connection to the server was lost while the design was being approved. The approval is kept and offered to you again when you sign in; it is saved only once.'),
    ('no', 'frameDs', 'string.godkendForbindelseBevaret', 'Forbindelsen til serveren ble brutt mens designet ble godkjent. Godkjenningen er bevart og tilbys deg igjen når du logger på; den lagres bare én gang.'),
    ('sv', 'frameDs', 'string.godkendForbindelseBevaret', 'Anslutningen till servern bröts medan designen godkändes. Godkännandet är bevarat och erbjuds dig igen när du loggar in; det sparas bara en gång.');
INSERT OR IGNORE INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'AppServer', 'string.approveLayoutChanged', 'En anden bruger har ændret forsøgets design, efter du åbnede det. Designet er ikke godkendt.'),
    ('en', 'AppServer', 'string.approveLayoutChanged', 'Another user changed the trial''s design after you opened it. The design was not approved.'),
    ('no', 'AppServer', 'string.approveLayoutChanged', 'En annen bruker har endret forsøkets design etter at du åpnet det. Designet er ikke godkjent.'),
    ('sv', 'AppServer', 'string.approveLayoutChanged', 'En annan användare har ändrat försökets design efter att du öppnade den. Designen är inte godkänd.');
