#include "server/trusted_proxies.h"

#include <strings.h>

#include <boost/asio/ip/address.hpp>
#include <cctype>
#include <cstdlib>

namespace server {

namespace {

std::string TrimmedEntry(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return std::string(s.substr(a, b - a));
}

std::vector<std::string> SplitEntries(const std::string& text, const char* separators) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find_first_of(separators, start);
        const std::string part = TrimmedEntry(
            std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (!part.empty()) out.push_back(part);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

// An address as the forwarding headers write it: "1.2.3.4", "1.2.3.4:5678", "[::1]:5678",
// "::1", and in Forwarded quoted. The port is dropped.
std::string HostOfNode(std::string node) {
    if (node.size() >= 2 && node.front() == '"' && node.back() == '"') node = node.substr(1, node.size() - 2);
    if (!node.empty() && node.front() == '[') {
        const size_t close = node.find(']');
        return close == std::string::npos ? std::string() : node.substr(1, close - 1);
    }
    const size_t colon = node.find(':');
    if (colon != std::string::npos && node.find(':', colon + 1) == std::string::npos)
        return node.substr(0, colon);
    return node;
}

// The "for" parameter of one Forwarded element ("for=1.2.3.4;proto=http").
std::string ForwardedFor(const std::string& element) {
    for (const auto& pair : SplitEntries(element, ";")) {
        const size_t eq = pair.find('=');
        if (eq != std::string::npos && strncasecmp(pair.c_str(), "for", eq) == 0 && eq == 3)
            return TrimmedEntry(std::string_view(pair).substr(eq + 1));
    }
    return std::string();
}

// IPv4 as IPv4 also when a dual-stack socket wrote it mapped, so one player has one text.
std::string CanonicalAddress(const boost::asio::ip::address& a) {
    if (a.is_v6() && a.to_v6().is_v4_mapped())
        return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, a.to_v6()).to_string();
    return a.to_string();
}

// IPv4 as IPv4-mapped IPv6, so one range check serves both.
std::array<uint8_t, 16> BytesOf(const boost::asio::ip::address& a) {
    if (a.is_v4()) return boost::asio::ip::make_address_v6(boost::asio::ip::v4_mapped, a.to_v4()).to_bytes();
    return a.to_v6().to_bytes();
}

}  // namespace

bool TrustedProxies::ToBytes(const std::string& text, Bytes& out) {
    boost::system::error_code ec;
    const auto address = boost::asio::ip::make_address(text, ec);
    if (ec) return false;
    out = BytesOf(address);
    return true;
}

bool TrustedProxies::Parse(const std::string& list, const std::string& header, std::string& error) {
    _ranges.clear();
    if (header.empty() || strcasecmp(header.c_str(), "x-forwarded-for") == 0) {
        _header = Header::XForwardedFor;
    } else if (strcasecmp(header.c_str(), "forwarded") == 0) {
        _header = Header::Forwarded;
    } else {
        error = "the proxy header is x-forwarded-for or forwarded";
        return false;
    }
    for (const auto& entry : SplitEntries(list, ", \t")) {
        const size_t slash = entry.find('/');
        Range range;
        const std::string base = entry.substr(0, slash);
        if (!ToBytes(base, range.Base)) {
            error = "not an address: " + entry;
            return false;
        }
        const bool v4 = base.find(':') == std::string::npos;
        const int width = v4 ? 32 : 128;
        range.Bits = width;
        if (slash != std::string::npos) {
            char* end = nullptr;
            const std::string bits = entry.substr(slash + 1);
            const long v = std::strtol(bits.c_str(), &end, 10);
            if (bits.empty() || *end != '\0' || v < 0 || v > width) {
                error = "not a prefix length: " + entry;
                return false;
            }
            range.Bits = static_cast<int>(v);
        }
        if (v4) range.Bits += 96;
        _ranges.push_back(range);
    }
    return true;
}

bool TrustedProxies::TrustsBytes(const Bytes& address) const {
    for (const auto& r : _ranges) {
        bool inside = true;
        for (int bit = 0; bit < r.Bits && inside; bit += 8) {
            const int take = std::min(8, r.Bits - bit);
            const auto mask = static_cast<uint8_t>(0xff << (8 - take));
            inside = (address[bit / 8] & mask) == (r.Base[bit / 8] & mask);
        }
        if (inside) return true;
    }
    return false;
}

bool TrustedProxies::Trusts(const std::string& address) const {
    Bytes bytes;
    return !_ranges.empty() && ToBytes(address, bytes) && TrustsBytes(bytes);
}

std::string TrustedProxies::ClientAddress(
    const std::string& peer, const std::vector<std::pair<std::string, std::string>>& headers) const {
    if (!Trusts(peer)) return peer;
    const char* name = _header == Header::Forwarded ? "forwarded" : "x-forwarded-for";
    // Every header of the name, in order, as one list: a proxy may add a line of its own.
    std::vector<std::string> hops;
    for (const auto& [key, value] : headers) {
        if (strcasecmp(key.c_str(), name) != 0) continue;
        for (const auto& entry : SplitEntries(value, ","))
            hops.push_back(_header == Header::Forwarded ? ForwardedFor(entry) : entry);
    }
    std::string nearest = peer;
    for (auto it = hops.rbegin(); it != hops.rend(); ++it) {
        const std::string host = HostOfNode(*it);
        boost::system::error_code ec;
        const auto address = boost::asio::ip::make_address(host, ec);
        // An entry that is no address ("unknown", a made-up name) tells nothing more.
        if (ec) break;
        nearest = CanonicalAddress(address);
        if (!TrustsBytes(BytesOf(address))) break;
    }
    return nearest;
}

}  // namespace server
