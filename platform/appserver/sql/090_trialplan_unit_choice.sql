-- The trial unit the plan window shows, chosen per user (validated on write and on read).
CREATE TABLE trialplan_unit_choice (
    user_id INTEGER PRIMARY KEY,
    tvk_nr  INTEGER NOT NULL
);
