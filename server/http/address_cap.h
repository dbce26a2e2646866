#pragma once
// Counts the open connections of each address, so one address cannot take every socket.

#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

namespace server {

class AddressCap {
public:
    // `uncapped` names addresses that are never counted (none when empty).
    explicit AddressCap(int perAddress, std::function<bool(const std::string&)> uncapped = {})
        : _perAddress(perAddress), _uncapped(std::move(uncapped)) {}
    // Takes a place for one more connection of the address; false when it has them all.
    bool TryTake(const std::string& address);
    void Release(const std::string& address);

private:
    int _perAddress;  // 0: no cap
    std::function<bool(const std::string&)> _uncapped;
    std::mutex _mutex;
    std::unordered_map<std::string, int> _open;
};

}  // namespace server
