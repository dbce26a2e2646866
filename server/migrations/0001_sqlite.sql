-- Players with their whole mutable state as one JSON document, login tokens, ranking scores.
CREATE TABLE players (
  player_id INTEGER PRIMARY KEY AUTOINCREMENT,
  account_id TEXT NOT NULL, account_type INTEGER NOT NULL,
  name TEXT NOT NULL, avatar TEXT NOT NULL, device_id TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL, last_login INTEGER NOT NULL, state TEXT NOT NULL,
  UNIQUE (account_id, account_type));
CREATE TABLE tokens (
  token_hash TEXT PRIMARY KEY, player_id INTEGER NOT NULL, expires_at INTEGER NOT NULL);
CREATE INDEX tokens_by_player ON tokens (player_id);
CREATE TABLE scores (
  board INTEGER NOT NULL, period INTEGER NOT NULL, player_id INTEGER NOT NULL,
  score INTEGER NOT NULL, PRIMARY KEY (board, period, player_id));
CREATE INDEX scores_by_rank ON scores (board, period, score DESC, player_id);
