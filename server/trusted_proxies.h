#pragma once
// The balancers whose word on a player's address is taken. A request from one of them carries
// the player's address in a forwarding header; from any other peer such headers are ignored,
// since anyone can write them. With none configured (the default) every peer is a player.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace server {

class TrustedProxies {
public:
    // Which header the balancers set: they must replace or append to it, never pass the
    // player's own on unchecked.
    enum class Header { XForwardedFor, Forwarded };

    // Addresses and CIDR ranges, separated by commas or spaces ("10.0.0.0/8, ::1"); the header
    // by its name ("x-forwarded-for" or "forwarded"). False with the reason on a bad entry.
    bool Parse(const std::string& list, const std::string& header, std::string& error);
    bool Empty() const { return _ranges.empty(); }
    bool Trusts(const std::string& address) const;
    // The player's address of a request from `peer`: from a trusted peer the rightmost entry of
    // the header that is not itself a trusted proxy; otherwise, or when the header is missing or
    // unreadable there, the nearest hop that is known.
    std::string ClientAddress(const std::string& peer,
                              const std::vector<std::pair<std::string, std::string>>& headers) const;

private:
    using Bytes = std::array<uint8_t, 16>;  // IPv4 as IPv4-mapped IPv6
    struct Range {
        Bytes Base{};
        int Bits = 0;
    };
    static bool ToBytes(const std::string& text, Bytes& out);
    bool TrustsBytes(const Bytes& address) const;

    std::vector<Range> _ranges;
    Header _header = Header::XForwardedFor;
};

}  // namespace server
