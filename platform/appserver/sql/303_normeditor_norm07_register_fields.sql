-- The register's and the trial plan's copy of norm 07 follows the norm editor for the
-- sample fraction and the "analysis of a fertiliser sample" flag too.
CREATE TRIGGER norm07_fraction_ins_to_register AFTER INSERT ON norm07_common BEGIN
    UPDATE reg_norm SET fraktion = coalesce(NEW.fraktion, ''), gana = coalesce(NEW.gana, 'N')
        WHERE norm = '07' AND lsnnr = NEW.lsnnr;
END;
CREATE TRIGGER norm07_fraction_upd_to_register AFTER UPDATE OF fraktion, gana ON norm07_common BEGIN
    UPDATE reg_norm SET fraktion = coalesce(NEW.fraktion, ''), gana = coalesce(NEW.gana, 'N')
        WHERE norm = '07' AND lsnnr = NEW.lsnnr;
END;
