#include "server/http/address_cap.h"

namespace server {

bool AddressCap::TryTake(const std::string& address) {
    if (_perAddress <= 0 || (_uncapped && _uncapped(address))) return true;
    std::lock_guard<std::mutex> lock(_mutex);
    int& open = _open[address];
    if (open >= _perAddress) return false;
    ++open;
    return true;
}

void AddressCap::Release(const std::string& address) {
    if (_perAddress <= 0) return;
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _open.find(address);
    if (it == _open.end()) return;
    // Addresses without connections are forgotten, so the map stays as large as the open set.
    if (--it->second <= 0) _open.erase(it);
}

}  // namespace server
