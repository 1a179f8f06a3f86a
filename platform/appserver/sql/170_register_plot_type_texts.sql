-- The measuring plots ("MÅLER") of the demo trials get their name in every language, so the
-- measurement grid's treatment column shows what the plot is.
INSERT INTO norm_diverse_tekster (lsnnr, text_group, rettet) VALUES
    ('MÅLER', 'Parceltype', '2026-01-05T08:00:00.000');
INSERT INTO norm_diverse_tekster_text (lsnnr, languageid, lsnbet) VALUES
    ('MÅLER', 'da', 'Måleparcel'), ('MÅLER', 'en', 'Measuring plot'), ('MÅLER', 'no', 'Målerute'),
    ('MÅLER', 'sv', 'Mätruta');
