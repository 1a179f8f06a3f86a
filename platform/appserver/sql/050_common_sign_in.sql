-- Sign-in tokens already used for a login: each token logs in once.
CREATE TABLE sign_in_tokens_used (
    assertion_id TEXT PRIMARY KEY,
    used_at      TEXT NOT NULL
);

-- What the program's start needs of alpha designs: the range of factor-1
-- levels and of treatments per mini-block offered.
INSERT INTO server_settings (name, value) VALUES
    ('minAlphaLed', '6'),
    ('maxAlphaLed', '150'),
    ('minLedPrDelblok', '2'),
    ('maxLedPrDelblok', '15');
