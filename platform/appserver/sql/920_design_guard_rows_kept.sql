-- An approved design keeps its extra guard rows with the trial, as it keeps its other design
-- parameters, so removing the approval gives them back.
ALTER TABLE kardex ADD COLUMN vaerneraekker TEXT;
