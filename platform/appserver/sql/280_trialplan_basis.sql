-- The basis page's lookups: calculation models per design type (the standard
-- model 1 suits every type), their texts in every language and country, the
-- trial type and the responsible consultant of the demo plans, and the checks
-- the server makes of these values whatever the client sends.
-- Languages: 1 da, 2 en, 3 no, 4 sv; countries: 1 DK, 2 NO, 3 SE.

INSERT INTO design_types (design_type_id, lsnnr, rettet) VALUES (4, 'KVAD', '2025-10-01T09:00:00.000');

INSERT INTO beregningsmodel (beregningsmodel_id, design_type_id) VALUES (5, 3), (6, 4);

-- Models that suit further design types than their own.
CREATE TABLE beregningsmodel_design_type (
    beregningsmodel_id INTEGER NOT NULL REFERENCES beregningsmodel (beregningsmodel_id),
    design_type_id     INTEGER NOT NULL REFERENCES design_types (design_type_id),
    PRIMARY KEY (beregningsmodel_id, design_type_id)
);
INSERT INTO beregningsmodel_design_type (beregningsmodel_id, design_type_id) VALUES (1, 2), (1, 3), (1, 4);

DROP VIEW BeregningsModelLookup_View;
CREATE VIEW BeregningsModelLookup_View AS
    SELECT d.beregningsmodel_id AS BeregningsModelId,
           t.display_text       AS BeregningsModelDisplayText,
           d.design_type_id     AS DesignTypeId,
           t.language_id        AS Language_Id,
           t.country_id         AS Country_Id
      FROM (SELECT beregningsmodel_id, design_type_id FROM beregningsmodel
            UNION SELECT beregningsmodel_id, design_type_id FROM beregningsmodel_design_type) d
      JOIN beregningsmodel_text t ON t.beregningsmodel_id = d.beregningsmodel_id;

INSERT INTO beregningsmodel_text (beregningsmodel_id, language_id, country_id, display_text) VALUES
    (5, 1, 1, 'Alpha-design, rumlig'), (5, 2, 1, 'Alpha design, spatial'),
    (6, 1, 1, 'Latinsk kvadrat'), (6, 2, 1, 'Latin square'),
    (1, 3, 1, 'Blokkforsøk, normal'), (1, 4, 1, 'Blockförsök, normal'),
    (2, 3, 1, 'Blokkforsøk, med kovariat'), (2, 4, 1, 'Blockförsök, med kovariat'),
    (3, 3, 1, 'Split-plot'), (3, 4, 1, 'Split-plot'),
    (4, 3, 1, 'Alfa-design'), (4, 4, 1, 'Alfa-design'),
    (5, 3, 1, 'Alfa-design, romlig'), (5, 4, 1, 'Alfa-design, rumslig'),
    (6, 3, 1, 'Latinsk kvadrat'), (6, 4, 1, 'Latinsk kvadrat');
-- The other countries use the same model names.
INSERT INTO beregningsmodel_text (beregningsmodel_id, language_id, country_id, display_text)
    SELECT t.beregningsmodel_id, t.language_id, c.id, t.display_text
      FROM beregningsmodel_text t JOIN countries c ON c.id <> 1 WHERE t.country_id = 1;

-- Trial types in the languages a Danish user may switch to.
INSERT INTO forsoegstype_text (forsoegstype_id, language_id, country_id, display_text) VALUES
    (1, 3, 1, 'Landsforsøk'), (1, 4, 1, 'Riksförsök'),
    (2, 3, 1, 'Lokalt forsøk'), (2, 4, 1, 'Lokalt försök'),
    (3, 3, 1, 'Demonstrasjonsforsøk'), (3, 4, 1, 'Demonstrationsförsök'),
    (4, 3, 1, 'Sortsforsøk'), (4, 4, 1, 'Sortförsök'),
    (1, 1, 2, 'Landsforsøg'), (2, 1, 2, 'Lokalforsøg'), (4, 1, 2, 'Sortsforsøg'),
    (1, 4, 2, 'Riksförsök'), (2, 4, 2, 'Lokalt försök'), (4, 4, 2, 'Sortförsök'),
    (1, 1, 3, 'Landsforsøg'), (2, 1, 3, 'Lokalforsøg'), (4, 1, 3, 'Sortsforsøg'),
    (1, 3, 3, 'Landsforsøk'), (2, 3, 3, 'Lokalt forsøk'), (4, 3, 3, 'Sortsforsøk');

-- Demo plans: a model of their design type, a trial type, and a few responsible consultants.
UPDATE planid SET BeregningsModelId = CASE FORSNR WHEN 'SPLIT' THEN 3 WHEN 'ALPHA' THEN 4 WHEN 'KVAD' THEN 6 ELSE 1 END,
                  ForsoegsTypeId = CASE fagomr WHEN 1 THEN 4 WHEN 2 THEN 1 ELSE 2 END
 WHERE id <= 18;
UPDATE planid SET BeregningsModelId = 2, PlanAnsvarligKonsNr = '0103' WHERE id = 1;
UPDATE planid SET PlanAnsvarligKonsNr = '0102' WHERE id IN (2, 4);
UPDATE planid SET PlanAnsvarligKonsNr = '0203' WHERE id = 11;

-- The server's checks: a calculation model of the plan's design type (when the type is
-- known), a trial type that exists, and a consultant as the responsible.
CREATE TRIGGER planid_basis_check_update BEFORE UPDATE OF BeregningsModelId, FORSNR, ForsoegsTypeId,
    PlanAnsvarligKonsNr ON planid
BEGIN
    SELECT RAISE(ABORT, 'Beregningsmodellen hører ikke til planens forsøgstype')
     WHERE NEW.BeregningsModelId IS NOT NULL
       AND EXISTS (SELECT 1 FROM design_types d WHERE d.lsnnr = NEW.FORSNR)
       AND NOT EXISTS (SELECT 1 FROM BeregningsModelLookup_View v JOIN design_types d
                         ON d.design_type_id = v.DesignTypeId
                       WHERE d.lsnnr = NEW.FORSNR AND v.BeregningsModelId = NEW.BeregningsModelId);
    SELECT RAISE(ABORT, 'Ukendt forsøgstype')
     WHERE NEW.ForsoegsTypeId IS NOT NULL
       AND NOT EXISTS (SELECT 1 FROM forsoegstype f WHERE f.forsoegstype_id = NEW.ForsoegsTypeId);
    SELECT RAISE(ABORT, 'Planansvarlig er ikke en konsulent')
     WHERE trim(coalesce(NEW.PlanAnsvarligKonsNr, '')) <> ''
       AND NOT EXISTS (SELECT 1 FROM users u WHERE u.kons_nr = NEW.PlanAnsvarligKonsNr);
END;

-- Texts of the basis page's new fields.
INSERT INTO language_strings (languageid, application_module, text_name, text) VALUES
    ('da', 'frBasis', 'lblBeregningsModel.caption', 'Beregningsmodel'),
    ('en', 'frBasis', 'lblBeregningsModel.caption', 'Calculation model'),
    ('no', 'frBasis', 'lblBeregningsModel.caption', 'Beregningsmodell'),
    ('sv', 'frBasis', 'lblBeregningsModel.caption', 'Beräkningsmodell'),
    ('da', 'frBasis', 'lblForsoegsType.caption', 'Forsøgstype'),
    ('en', 'frBasis', 'lblForsoegsType.caption', 'Trial type'),
    ('no', 'frBasis', 'lblForsoegsType.caption', 'Forsøkstype'),
    ('sv', 'frBasis', 'lblForsoegsType.caption', 'Försökstyp');
