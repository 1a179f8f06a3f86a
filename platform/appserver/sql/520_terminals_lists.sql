-- The terminal lists and the exchange-log viewer: a terminal's trials go with it,
-- and demo terminals with trials and past exchanges for unit 11.

-- A deleted terminal takes its trial assignments and its bookkeeping along, so
-- its trials are free for another terminal.
CREATE TRIGGER terminaler_del AFTER DELETE ON terminaler BEGIN
    DELETE FROM forsoeg_terminal WHERE terminal_id = OLD.id;
    DELETE FROM ht_applied WHERE terminal_id = OLD.id;
END;
-- A deleted trial is on no terminal.
CREATE TRIGGER kardex_del_terminal AFTER DELETE ON kardex BEGIN
    DELETE FROM forsoeg_terminal WHERE kardex_id = OLD.id;
END;

-- The register's first log was written to a terminal (type 3).
UPDATE masterlog SET type = '3', logtxt = 'Danner filer til håndterminal' || char(10) || 'Udlæst 1 forsøg'
    WHERE id = 1 AND type = 'UD';

INSERT INTO terminaler (id, tvk_nr, nr, navn, lastupdatepc) VALUES
    (5201, 11, 2, 'Håndterminal Vest', '2025-09-12T14:20:00.000'),
    (5202, 11, 3, 'Håndterminal Nord', NULL),
    (5203, 12, 2, 'Håndterminal Syd', NULL);

-- Trials of unit 11 in 2026 for the lists: in both groups, with and without a responsible person.
INSERT INTO kardex (id, Tvk_Nr, HOSTAAR, egetnr, PLANNR, LBNR, TITEL, forsvrt_id, forsoegsgruppe_id, ADRSNR, AFGRNR,
                    FAKTOR1, FAKTOR2, plan_owner_tvk) VALUES
    (5201, 11, '2026', 21, '010072601', '001', 'Sortsforsøg i vinterraps', 1, NULL, '0102', '1', 6, 1, 11),
    (5202, 11, '2026', 22, '010082601', '001', 'Ukrudtsbekæmpelse i sukkerroer', 2, 2, '0102', '3', 5, 1, 11),
    (5203, 11, '2026', 23, '010092601', '001', 'Kvælstofniveauer i vårhvede', 1, 1, '0101', '1', 5, 1, 11),
    (5204, 11, '2026', 24, '010102601', '001', 'Gødskning af sukkerroer', 2, 2, NULL, '3', 4, 1, 11);

INSERT INTO forsoeg_terminal (kardex_id, terminal_id, present) VALUES (5203, 5201, 1), (3, 5201, 1);

-- Past exchanges: read from a terminal (type 2) and written to one (type 3); two are recent.
INSERT INTO masterlog (id, tvk_nr, type, dato, terminalNr, logtxt) VALUES
    (5201, 11, '2', '2025-09-12T14:05:00.000', 2,
     'Starter kommunikation med håndterminal' || char(10) || 'Fortolker data fra håndterminalen' || char(10) ||
     'Opdaterer Tovelundsdatabase med håndterminalregistreringer' || char(10) || 'Opdatering af Tovelundsdatabase færdig'),
    (5202, 11, '3', '2025-09-12T14:20:00.000', 2,
     'Danner filer til håndterminal' || char(10) || 'Grundoplysninger --> 010022501 002' || char(10) ||
     'Normtabeller --> Norm07' || char(10) || 'Normtabeller --> Norm08' || char(10) || 'Normtabeller --> Norm13'),
    (5203, 11, '2', strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime', '-2 days'), 1,
     'Starter kommunikation med håndterminal' || char(10) || 'Ingen nye data fra håndterminal'),
    (5204, 11, '3', strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime', '-2 days', '+5 minutes'), 1,
     'Danner filer til håndterminal' || char(10) || 'Grundoplysninger --> 010052601 001' || char(10) ||
     'Grundoplysninger --> 010062601 002'),
    (5205, 12, '3', '2025-08-20T09:00:00.000', 1, 'Danner filer til håndterminal');
INSERT INTO detaillog (masterlog_id, kardex_id, logtxt) VALUES
    (5201, 3, 'Opdaterer ----> 010022501 002' || char(10) || 'Måletider --> A01' || char(10) ||
     'Måleparametre --> 075001' || char(10) || 'Ledmålnger --> 076004'),
    (5202, 3, 'Grundoplysninger --> 010022501 002' || char(10) || 'Ikke afsluttede måledata, parcelniveau'),
    (5204, 501, 'Grundoplysninger --> 010052601 001' || char(10) || 'Ikke afsluttede måledata, ledniveau'),
    (5204, 502, 'Grundoplysninger --> 010062601 002');
