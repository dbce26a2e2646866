#pragma once
// The HTTP headers of a game request: the client sends them, the server reads them.

#include <string_view>

namespace protocol::NetHeader {

inline constexpr std::string_view ContentType = "Content-Type";
// The content type of every request body and every answer.
inline constexpr std::string_view JsonContentType = "application/json;charset=utf-8";
// The body's signature (NetSign::CreateToken).
inline constexpr std::string_view XToken = "x-token";
// The access token granted at login; left out of the request before login.
inline constexpr std::string_view Token = "token";
// One random id per state change, the same on every retry of it: the server applies it once.
inline constexpr std::string_view IdempotencyKey = "Idempotency-Key";

}  // namespace protocol::NetHeader
