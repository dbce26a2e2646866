#pragma once
// A group of downloads with one progress callback. The game starts none; the image cache
// only stops and drops them.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace http {

class NetAssetSession {
public:
    // Counts to zero, handler dropped, every download of the group unregistered.
    void StopSession();

    bool IsOver = false;

private:
    std::function<void(float)> _handler;
    std::map<std::uint32_t, std::string> _httpSessionIds;
    int _totalCnt = 0;
    int _finishedCnt = 0;
    int _failCnt = 0;
};

}  // namespace http
