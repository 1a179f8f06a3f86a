-- A new row's own mark, sent by the client with the row: a row whose answer was lost with the
-- connection and that is sent again after the restart is answered with the row stored the first
-- time, never stored twice. Written in the same transaction as the row.
CREATE TABLE IF NOT EXISTS stored_insert_marks (
    token TEXT NOT NULL,
    table_name TEXT NOT NULL,
    row_id INTEGER NOT NULL,
    PRIMARY KEY (token, table_name)
);
