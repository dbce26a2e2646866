#pragma once
// The answer codes of the game server. 0 (and 200, which the rankings also accept) mean success;
// the server never answers 200 as an error.

namespace protocol::NetCode {

inline constexpr int Ok = 0;
inline constexpr int BadRequest = 101;       // not JSON, wrong shape, bad field values, too large
inline constexpr int NotEnoughItems = 102;   // the bag lacks the price or the cost
inline constexpr int NotReached = 103;       // a claim or upgrade whose condition is not met
inline constexpr int AlreadyClaimed = 104;   // granted before (today, or for good)
inline constexpr int LevelLocked = 105;      // a report names a locked or unknown level
inline constexpr int Implausible = 106;      // a report no board can produce
inline constexpr int CdKeyUnknown = 107;     // a redeem code the server does not hand out
inline constexpr int CdKeyUsed = 108;        // a redeem code this player has redeemed before
inline constexpr int BadSignature = 401;     // x-token does not match the body
inline constexpr int StaleTimestamp = 402;   // timestamp outside the freshness window
inline constexpr int BadToken = 403;         // token missing, unknown or expired
inline constexpr int ForeignPlayer = 404;    // player_id is not the token's player
inline constexpr int TooManyRequests = 429;  // per-client rate limit
inline constexpr int ServerError = 500;      // storage failure; nothing was changed

}  // namespace protocol::NetCode
