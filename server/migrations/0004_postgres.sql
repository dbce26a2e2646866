-- Servers sharing the database read back each other's score changes in commit order, not by a
-- server's clock: every score row carries the transaction that last wrote it, and a reader
-- re-reads from the oldest transaction still running at its previous read, so a transaction
-- that commits late is never skipped. The write time on the database's clock measures how long
-- a change took to reach each server.
ALTER TABLE scores ADD COLUMN change_xid BIGINT NOT NULL DEFAULT 0,
    ADD COLUMN changed_at DOUBLE PRECISION NOT NULL DEFAULT 0;
DROP INDEX scores_by_change;
CREATE INDEX scores_by_commit ON scores (change_xid);
CREATE FUNCTION scores_stamp_change() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.change_xid := pg_current_xact_id()::text::bigint;
    NEW.changed_at := extract(epoch FROM clock_timestamp());
    RETURN NEW;
END
$$;
CREATE TRIGGER scores_stamp_change BEFORE INSERT OR UPDATE ON scores
    FOR EACH ROW EXECUTE FUNCTION scores_stamp_change();
