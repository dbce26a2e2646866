/*
 * Offers HTTP requests in two styles. The two coroutines start a pooled transfer, look at it once
 * a frame and hand the text to a callback, with HttpMgr::kErrorText standing for failure.
 * SyncGetHttpResponse blocks its caller instead and returns the trimmed body, or an empty string
 * on failure.
 */
#include "http/http_helper.h"

#include <cctype>
#include <cstdint>
#include <utility>

#include "framework/base/lum_log.h"
#include "http/held_transfer.h"

namespace http {

namespace {

constexpr int kDefaultTimeoutSeconds = 10;
constexpr int kPostTimeoutMs = 10000;
constexpr long kStatusOk = 200;

bool StartsWithNoCase(const std::string& text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

// Keeps the range from b up to but not including e; for blank text the two meet and the result is
// empty.
std::string Trim(const std::string& text) {
    size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    return text.substr(b, e - b);
}

}  // namespace

// The strings are taken by value because the coroutine outlives the call, and references could
// dangle after the first wait.
fw::CorRoutine HttpHelper::WWWRequest(std::string kURL, TextCallback kCallBack, int timeout) {
    engine::HttpRequest request;
    request.Url = std::move(kURL);
    // Seconds become milliseconds; zero or a negative timeout falls back to 10 seconds, giving
    // 10000.
    request.TimeoutMs = (timeout > 0 ? timeout : kDefaultTimeoutSeconds) * 1000;
    // Lives in the coroutine's frame, so destroying a half-run routine also releases the transfer.
    HeldTransfer transfer(std::move(request));
    while (transfer.Running()) co_await fw::WaitForFrames{1};
    const engine::HttpResponse* r = transfer.Done();
    const std::string text = r == nullptr || r->Failed() ? HttpMgr::kErrorText : r->Body;
    if (kCallBack) kCallBack(text);
}

fw::CorRoutine HttpHelper::GetTextByPostUrl(std::string url, std::string postData, TextCallback kCallBack) {
    engine::HttpRequest request;
    // Copied, not moved, because url is still needed for the error line.
    request.Url = url;
    request.Method = engine::HttpMethod::Post;
    request.Headers = {{"Content-Type", "application/json"}};
    request.Body = std::move(postData);
    request.TimeoutMs = kPostTimeoutMs;
    HeldTransfer transfer(std::move(request));
    while (transfer.Running()) co_await fw::WaitForFrames{1};
    const engine::HttpResponse* r = transfer.Done();
    // Starts as the error text, and only an answer with status 200 replaces it.
    std::string text = HttpMgr::kErrorText;
    if (r == nullptr || r->Failed()) {
        fw::LumLog::LogE("HTTP GetTextByPostUrl Net Error:{0}", url);
        fw::LumLog::LogE(r == nullptr ? "the request could not start" : r->Error);
    } else if (r->Status == kStatusOk) {
        text = r->Body;
    } else {
        fw::LumLog::LogE("HTTP GetTextByPostUrl status " + std::to_string(r->Status));
    }
    if (kCallBack) kCallBack(text);
}

// An empty result can mean an empty URL, a failed request or a blank body; only the first two are
// logged. The timeout is in seconds and, unlike in WWWRequest, gets no default.
std::string HttpHelper::SyncGetHttpResponse(const std::string& url, int timeout, const std::string& userAgent,
                                            const std::string& cookies) {
    if (url.empty()) {
        fw::LumLog::LogE("无效的URL:" + url);
        return "";
    }
    engine::HttpRequest request;
    request.Url = url;
    request.UserAgent = userAgent.empty() ? DefaultUserAgent : userAgent;
    request.TimeoutMs = timeout * 1000;
    request.Cookies = cookies;
    request.Http10 = StartsWithNoCase(url, "https");
    const engine::HttpResponse r = engine::HttpClient::Perform(request);
    if (r.Failed()) {
        fw::LumLog::LogE("-SyncGetHttpResponse--> " + r.Error + ":" + url);
        return "";
    }
    return Trim(r.Body);
}

}  // namespace http
