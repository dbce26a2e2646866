#pragma once
// Counts the open connections of each address, so one address cannot take every socket.

#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

class AddressCap {
public:
    explicit AddressCap(int perAddress) : _perAddress(perAddress) {}
    // Takes a place for one more connection of the address; false when it has them all.
    bool TryTake(const std::string& address);
    void Release(const std::string& address);

private:
    int _perAddress;  // 0: no cap
    std::mutex _mutex;
    std::unordered_map<std::string, int> _open;
};

}  // namespace server
