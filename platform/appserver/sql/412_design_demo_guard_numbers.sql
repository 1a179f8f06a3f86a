-- Guard plots have no number without guards: blank, never 0.
UPDATE design SET UdenVaernNr = NULL WHERE UdenVaernNr = 0;
