#pragma once
// The statements both backends run, written with "?" placeholders (PostgreSQL numbers them).

namespace server::StorageSql {

inline constexpr const char* FindAccount =
    "SELECT player_id FROM players WHERE account_id = ? AND account_type = ?";
inline constexpr const char* InsertPlayer =
    "INSERT INTO players (account_id, account_type, name, avatar, device_id, created_at, last_login, state)"
    " VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (account_id, account_type) DO NOTHING RETURNING player_id";
inline constexpr const char* LoadPlayer =
    "SELECT player_id, account_id, account_type, name, avatar, device_id, created_at, last_login, state"
    " FROM players WHERE player_id = ?";
inline constexpr const char* SavePlayer =
    "UPDATE players SET name = ?, avatar = ?, device_id = ?, last_login = ?, state = ? WHERE player_id = ?";
inline constexpr const char* InsertToken =
    "INSERT INTO tokens (token_hash, player_id, expires_at) VALUES (?, ?, ?)";
inline constexpr const char* LookupToken =
    "SELECT player_id FROM tokens WHERE token_hash = ? AND expires_at > ?";
inline constexpr const char* LookupTokenGrant =
    "SELECT player_id, expires_at FROM tokens WHERE token_hash = ? AND expires_at > ?";
inline constexpr const char* AddScore =
    "INSERT INTO scores (board, period, player_id, score, updated_at) VALUES (?, ?, ?, ?, ?)"
    " ON CONFLICT (board, period, player_id) DO UPDATE SET score = scores.score + excluded.score,"
    " updated_at = excluded.updated_at";
inline constexpr const char* SetScore =
    "INSERT INTO scores (board, period, player_id, score, updated_at) VALUES (?, ?, ?, ?, ?)"
    " ON CONFLICT (board, period, player_id) DO UPDATE SET score = excluded.score,"
    " updated_at = excluded.updated_at";
// The scores of the current periods changed at or after a time, with their players' names.
inline constexpr const char* ScoresSince =
    "SELECT s.board, s.period, s.player_id, s.score, p.name, p.avatar FROM scores s"
    " JOIN players p ON p.player_id = s.player_id WHERE s.updated_at >= ?"
    " AND (s.board = 1 OR (s.board = 2 AND s.period = ?) OR (s.board = 3 AND s.period = ?))";
// StorageTx::S_FindKeys keys at once.
inline constexpr const char* FindApplied =
    "SELECT request_key, answer FROM applied_requests WHERE player_id = ? AND request_key IN (?, ?, ?, ?)"
    " AND expires_at > ?";
// Replaces only an expired answer: against a live one it changes no row, which the caller
// takes as a copy of a change already kept.
inline constexpr const char* InsertApplied =
    "INSERT INTO applied_requests (player_id, request_key, answer, expires_at) VALUES (?, ?, ?, ?)"
    " ON CONFLICT (player_id, request_key) DO UPDATE SET answer = excluded.answer, expires_at = "
    "excluded.expires_at WHERE applied_requests.expires_at <= ?";
inline constexpr const char* DeleteExpiredApplied = "DELETE FROM applied_requests WHERE expires_at <= ?";
inline constexpr const char* DeleteAllExpiredTokens = "DELETE FROM tokens WHERE expires_at <= ?";
// A player's tokens but the newest few: the one just issued first, then by expiry. Tokens of
// one second expire together; the hash orders them so that exactly the few stay.
inline constexpr const char* DeleteOldestTokens =
    "DELETE FROM tokens WHERE player_id = ? AND token_hash NOT IN"
    " (SELECT token_hash FROM tokens WHERE player_id = ?"
    " ORDER BY token_hash = ? DESC, expires_at DESC, token_hash DESC LIMIT ?)";

// A committed write that changes nothing: run at start, so a database that cannot be written
// (a read-only file, a full disk, a read-only role) stops the server before it says it listens.
inline constexpr const char* ProbeWrite =
    "UPDATE schema_migrations SET applied_at = applied_at"
    " WHERE version = (SELECT MAX(version) FROM schema_migrations)";

}  // namespace server::StorageSql
