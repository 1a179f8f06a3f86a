-- The calculation types of every country in each of the program's languages: a session reads
-- them in its own language whatever the login country.
INSERT OR IGNORE INTO norm38_beregntype_text (beregntype_id, language_id, country_id, display_text) VALUES
    (1, 3, 1, 'Gjennomsnitt'), (1, 4, 1, 'Medelvärde'),
    (2, 3, 1, 'Sum'), (2, 4, 1, 'Summa'),
    (3, 3, 1, 'Relativt til forholdstall'), (3, 4, 1, 'Relativt till förhållandetal'),
    (4, 3, 1, 'Ingen beregning'), (4, 4, 1, 'Ingen beräkning'),
    (1, 1, 2, 'Gennemsnit'), (1, 4, 2, 'Medelvärde'),
    (2, 1, 2, 'Sum'), (2, 4, 2, 'Summa'),
    (4, 1, 2, 'Ingen beregning'), (4, 4, 2, 'Ingen beräkning'),
    (1, 1, 3, 'Gennemsnit'), (1, 3, 3, 'Gjennomsnitt'),
    (2, 1, 3, 'Sum'), (2, 3, 3, 'Sum'),
    (4, 1, 3, 'Ingen beregning'), (4, 3, 3, 'Ingen beregning');
