-- Trial positions for the overview map, the centre of each country for a
-- trial without a position, and a marker colour per trial unit (0xRRGGBB).
CREATE TABLE country_centres (
    country_id INTEGER PRIMARY KEY REFERENCES countries (id),
    latitude   REAL NOT NULL,
    longitude  REAL NOT NULL
);
INSERT INTO country_centres (country_id, latitude, longitude) VALUES
    (1, 56.268047, 9.594755),
    (2, 61.3, 10.4),
    (3, 59.0, 14.5);

CREATE TABLE map_marker_colours (
    tvk_nr INTEGER PRIMARY KEY REFERENCES trivelsksenheder (tvk_nr),
    colour INTEGER NOT NULL
);
INSERT INTO map_marker_colours (tvk_nr, colour) VALUES (11, 16744448), (12, 255), (21, 41024), (31, 12583104);

CREATE VIEW KardexCoord_View AS
SELECT k.id AS kardex_id, CAST(k.UTMZONE AS INTEGER) AS UTMZONE, CAST(round(k.EASTING) AS INTEGER) AS EASTING,
       CAST(round(k.NORTHING) AS INTEGER) AS NORTHING, k.Tvk_Nr AS tvk_nr,
       coalesce(c.colour, 8421504) AS MapMarkerColor,
       CASE WHEN k.HOSTAAR = strftime('%Y', 'now') THEN 1 ELSE 0 END AS IndevaerendeAar,
       CASE WHEN CAST(k.HOSTAAR AS INTEGER) = CAST(strftime('%Y', 'now') AS INTEGER) - 1 THEN 1 ELSE 0 END AS ForrigeAar
FROM kardex k
LEFT JOIN map_marker_colours c ON c.tvk_nr = k.Tvk_Nr
WHERE k.UTMZONE IS NOT NULL AND trim(k.UTMZONE) <> '' AND k.EASTING IS NOT NULL AND k.NORTHING IS NOT NULL;

-- Positions for the demo trials of this and last year that had none.
UPDATE kardex SET UTMZONE = '32', EASTING = 686500, NORTHING = 6163200 WHERE id = 6;
UPDATE kardex SET UTMZONE = '32', EASTING = 541200, NORTHING = 6253400 WHERE id = 9;
UPDATE kardex SET UTMZONE = '32', EASTING = 575800, NORTHING = 6139900 WHERE id = 10;
UPDATE kardex SET UTMZONE = '32', EASTING = 655300, NORTHING = 6190800 WHERE id = 4;
