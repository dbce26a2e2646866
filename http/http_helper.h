#pragma once
// The routines behind the text requests of HttpMgr, and the blocking GET.

#include <string>

#include "framework/schedule/cor_routine.h"
#include "http/http_mgr.h"

namespace http {

class HttpHelper {
public:
    // Sent by the blocking GET unless the caller names another.
    static constexpr const char* DefaultUserAgent = "Mozilla/5.0 (X11; Linux x86_64) MonsterTiles/0.1";

    // GET with a timeout in seconds (10 when 0 or less); kCallBack gets the body or "error".
    static fw::CorRoutine WWWRequest(std::string kURL, TextCallback kCallBack, int timeout);
    // JSON POST with a 10 s limit; kCallBack gets the body of a 200 answer, or "error".
    static fw::CorRoutine GetTextByPostUrl(std::string url, std::string postData, TextCallback kCallBack);
    // Blocking GET: the body as text, trimmed; "" (and an error line) on any failure.
    // cookies: "name=value; name2=value2".
    static std::string SyncGetHttpResponse(const std::string& url, int timeout, const std::string& userAgent,
                                           const std::string& cookies);
};

}  // namespace http
