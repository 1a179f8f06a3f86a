-- The UTM zones of the countries' trial sites, offered on the basic-data page.
CREATE TABLE utm_zoner (utmZone TEXT PRIMARY KEY);
INSERT INTO utm_zoner (utmZone) VALUES ('32'), ('33'), ('34'), ('35');
