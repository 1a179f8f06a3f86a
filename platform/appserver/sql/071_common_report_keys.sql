-- Keys of the protected report pages and the print-link logins of the report
-- manager: issued by the server for the session's user, checked by the pages.
CREATE TABLE report_keys (
    key       TEXT PRIMARY KEY,
    kind      TEXT NOT NULL,       -- 'kardex' or 'plan'
    object_id INTEGER NOT NULL,
    user_id   INTEGER NOT NULL,
    issued    TEXT NOT NULL        -- UTC, yyyy-MM-ddTHH:mm:ss
);
CREATE INDEX report_keys_object ON report_keys (kind, object_id);

CREATE TABLE print_links (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id INTEGER NOT NULL,
    created TEXT NOT NULL
);
