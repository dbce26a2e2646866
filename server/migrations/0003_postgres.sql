-- Rankings are answered from an index in memory, refreshed from the scores changed since its
-- last refresh: every score row says when it last changed. The index by score is no longer read.
ALTER TABLE scores ADD COLUMN updated_at BIGINT NOT NULL DEFAULT 0;
CREATE INDEX scores_by_change ON scores (updated_at);
DROP INDEX scores_by_rank;
