#pragma once
// The download half of loading a web image: fetch the bytes, decode them on the main
// thread, keep them in the image cache when asked, and call back.

#include <string>

#include "framework/schedule/cor_routine.h"
#include "http/net_asset_mgr.h"

namespace http {

class NetImageLoader {
public:
    static fw::CorRoutine Download(std::string url, bool isCache, NetImageCallback callback);
};

}  // namespace http
