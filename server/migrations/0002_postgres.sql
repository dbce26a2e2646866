-- Requests already applied, with their answers: a repeat (the client's retry under the same
-- Idempotency-Key, or an exact replay of a signed body) is answered again, not applied again.
CREATE TABLE applied_requests (
  player_id BIGINT NOT NULL, request_key TEXT NOT NULL, answer TEXT NOT NULL,
  expires_at BIGINT NOT NULL, PRIMARY KEY (player_id, request_key));
CREATE INDEX applied_requests_by_expiry ON applied_requests (expires_at);
-- Tokens: the sweep of expired ones and a player's live ones, oldest first.
DROP INDEX tokens_by_player;
CREATE INDEX tokens_by_player ON tokens (player_id, expires_at);
CREATE INDEX tokens_by_expiry ON tokens (expires_at);
