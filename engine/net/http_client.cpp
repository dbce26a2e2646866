/*
 * Runs HTTP requests through libcurl, either many at once on the caller's loop or one at a time in
 * the blocking Perform. Start hands a Transfer to the multi handle; curl then tells OnSocket which
 * sockets to watch and OnTimer when it wants to be woken. Poll feeds ready sockets and the due
 * timer back to curl, whose callbacks fill the Transfer, and Collect marks the finished ones.
 * Streamed bodies wait in a buffer that Read drains, pausing and resuming the download by its fill
 * level. An entry stays in the map until Release, even when done.
 */
#include "engine/net/http_client.h"

#include <curl/curl.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <mutex>

#include "engine/core/console.h"

namespace engine {

namespace {

// A streamed transfer stops taking bytes while this much waits unread, so a slow reader
// never makes a download pile up in memory.
constexpr size_t kStreamHighWater = 1u << 20;
// A body kept whole is refused beyond this size rather than eating the memory.
constexpr size_t kMaxWholeBody = 64u << 20;
constexpr int kEventsPerWait = 64;

// A function-local static exists from its first use, so the default can be set during static
// initialisation of other files.
std::string& DefaultCa() {
    static std::string ca;
    return ca;
}

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The prefix must be given in lower case, because only the text is lowered. The size is passed
// along since curl's header data has no terminating zero.
bool StartsWithNoCase(const char* text, size_t size, std::string_view prefix) {
    if (size < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

}  // namespace

// One request with its curl handle and everything the handle refers to. Configure gives curl the
// address of this object and of its buffers, so it must not move or die while the handle is in
// use; the client's map therefore holds it by unique_ptr.
struct HttpClient::Transfer {
    uint32_t Id = 0;
    CURL* Easy = nullptr;
    curl_slist* HeaderList = nullptr;
    HttpRequest Request;  // owns the URL and body curl points at
    HttpResponse Response;
    std::string Stream;
    // Bytes of Stream before this position are already read.
    size_t StreamPos = 0;
    bool Paused = false;
    // Whether the header block being received has named a redirect target.
    bool SawLocation = false;
    // True from a successful add to the multi handle until the removal. It guards against removing
    // twice and against resuming a finished transfer.
    bool InMulti = false;
    char ErrorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        // The handle goes first, because curl keeps a pointer to the header list instead of a
        // copy.
        if (Easy != nullptr) curl_easy_cleanup(Easy);
        if (HeaderList != nullptr) curl_slist_free_all(HeaderList);
    }

    size_t Unread() const { return Stream.size() - StreamPos; }

    // Curl calls this once per header line, for each answer in a chain of redirects. The blank
    // line ends a block, and only there is it known whether the answer is the final one.
    static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        const size_t n = size * count;
        if (StartsWithNoCase(data, n, "http/")) {
            t->SawLocation = false;  // a new answer in the chain of redirects
        } else if (StartsWithNoCase(data, n, "location:")) {
            t->SawLocation = true;
        } else if ((n == 2 && data[0] == '\r') || (n == 1 && data[0] == '\n')) {
            long status = 0;
            curl_easy_getinfo(t->Easy, CURLINFO_RESPONSE_CODE, &status);
            const bool interim = status < 200;
            // A 3xx answer without a Location, such as 304, leads nowhere and so counts as final.
            // A 302 with one is skipped while redirects are followed.
            const bool followed = t->Request.FollowRedirects && status / 100 == 3 && t->SawLocation;
            if (!interim && !followed) {
                t->Response.Responded = true;
                t->Response.Status = status;
                curl_off_t length = -1;
                curl_easy_getinfo(t->Easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
                t->Response.ContentLength = length;
            }
        }
        return n;
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        const size_t n = size * count;
        if (t->Request.Streamed) {
            // The level is checked before appending, so the buffer can pass the limit by one
            // chunk. On a pause curl keeps the refused chunk and delivers it again after Read
            // resumes the transfer, so nothing is lost.
            if (t->Unread() >= kStreamHighWater) {
                t->Paused = true;
                return CURL_WRITEFUNC_PAUSE;
            }
            t->Stream.append(data, n);
            return n;
        }
        if (t->Response.Body.size() + n > kMaxWholeBody) return 0;  // ends as a write error
        t->Response.Body.append(data, n);
        return n;
    }

    // Sets every option of the request; false when curl refuses one that matters.
    bool Configure(const std::string& caFile) {
        Easy = curl_easy_init();
        if (Easy == nullptr) return false;
        const HttpRequest& r = Request;
        curl_easy_setopt(Easy, CURLOPT_URL, r.Url.c_str());
        // Keeps curl from using signals for its timeouts, which would disturb a program with
        // several threads.
        curl_easy_setopt(Easy, CURLOPT_NOSIGNAL, 1L);
        // Collect gets back from the curl handle to the Transfer through this pointer.
        curl_easy_setopt(Easy, CURLOPT_PRIVATE, this);
        curl_easy_setopt(Easy, CURLOPT_ERRORBUFFER, ErrorBuffer);
        curl_easy_setopt(Easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
        curl_easy_setopt(Easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(Easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
        curl_easy_setopt(Easy, CURLOPT_HEADERDATA, this);
        // Restricts the URL to these schemes, so that others curl knows, such as file, are
        // refused. The next call does the same for redirect targets.
        if (curl_easy_setopt(Easy, CURLOPT_PROTOCOLS_STR, "http,https") != CURLE_OK) return false;
        curl_easy_setopt(Easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(Easy, CURLOPT_TCP_NODELAY, 1L);
        curl_easy_setopt(Easy, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(Easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(Easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!caFile.empty()) curl_easy_setopt(Easy, CURLOPT_CAINFO, caFile.c_str());
        // Zero means no limit to curl, and negative values are raised to it.
        curl_easy_setopt(Easy, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max(0, r.TimeoutMs)));
        if (r.ConnectTimeoutMs > 0) {
            curl_easy_setopt(Easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(r.ConnectTimeoutMs));
        }
        if (r.StallTimeoutMs > 0) {
            // Less than one byte per second over the given time ends the transfer with curl's
            // timeout code, which Finish reports as Timeout. Curl counts whole seconds here, so
            // 1500 ms becomes 2 s.
            curl_easy_setopt(Easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
            curl_easy_setopt(Easy, CURLOPT_LOW_SPEED_TIME,
                             static_cast<long>((r.StallTimeoutMs + 999) / 1000));
        }
        curl_easy_setopt(Easy, CURLOPT_FOLLOWLOCATION, r.FollowRedirects ? 1L : 0L);
        curl_easy_setopt(Easy, CURLOPT_MAXREDIRS, static_cast<long>(r.MaxRedirects));
        if (r.Http10) curl_easy_setopt(Easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
        if (!r.UserAgent.empty()) curl_easy_setopt(Easy, CURLOPT_USERAGENT, r.UserAgent.c_str());
        if (!r.Cookies.empty()) curl_easy_setopt(Easy, CURLOPT_COOKIE, r.Cookies.c_str());
        if (r.Method == HttpMethod::Post) {
            curl_easy_setopt(Easy, CURLOPT_POST, 1L);
            // Curl does not copy the body, so Request must stay unchanged until the transfer ends.
            // The explicit size lets it contain zero bytes.
            curl_easy_setopt(Easy, CURLOPT_POSTFIELDS, r.Body.data());
            curl_easy_setopt(Easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.Body.size()));
        }
        for (const auto& [name, value] : r.Headers) {
            // Append copies the string, so the temporary may go.
            HeaderList = curl_slist_append(HeaderList, (name + ": " + value).c_str());
        }
        if (HeaderList != nullptr) curl_easy_setopt(Easy, CURLOPT_HTTPHEADER, HeaderList);
        return true;
    }

    // Turns curl's result into the final state of the response. Called once, after the transfer
    // has ended.
    void Finish(CURLcode result) {
        HttpResponse& r = Response;
        r.Done = true;
        long status = 0;
        curl_easy_getinfo(Easy, CURLINFO_RESPONSE_CODE, &status);
        if (result != CURLE_OK) {
            r.Failure = result == CURLE_OPERATION_TIMEDOUT ? HttpFailure::Timeout : HttpFailure::Network;
            // The buffer holds curl's detailed text when there is one; otherwise the general text
            // for the code is used.
            r.Error = ErrorBuffer[0] != '\0' ? ErrorBuffer : curl_easy_strerror(result);
            // OnHeader may already have stored the final status: a body cut short after a 200
            // keeps Status 200 with Failure set to Network. With too many redirects no answer was
            // final, so the last one's status is taken here.
            if (r.Status == 0) r.Status = status;
            return;
        }
        r.Status = status;
        r.Responded = true;
        if (r.ContentLength < 0) {
            curl_off_t length = -1;
            curl_easy_getinfo(Easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            r.ContentLength = length;
        }
        // To curl a 404 is a success, so error statuses are sorted out here. The body received
        // with it is kept.
        if (status >= 400) {
            r.Failure = HttpFailure::Http;
            r.Error = "HTTP status " + std::to_string(status);
        }
    }
};

HttpClient::HttpClient() : HttpClient(Options{}) {}

HttpClient::HttpClient(Options options) : _options(std::move(options)) {
    GlobalInit();
    // Copied at construction, so a later SetDefaultCaFile does not reach clients that already
    // exist.
    if (_options.CaFile.empty()) _options.CaFile = DefaultCa();
    _multi = curl_multi_init();
    _epoll = epoll_create1(EPOLL_CLOEXEC);
    // After a failure here the object stays usable but inert: Start returns 0 and Poll does
    // nothing.
    if (_multi == nullptr || _epoll < 0) {
        Console::Error("HttpClient: cannot set up the transfer engine");
        return;
    }
    curl_multi_setopt(_multi, CURLMOPT_SOCKETFUNCTION, &HttpClient::OnSocket);
    curl_multi_setopt(_multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(_multi, CURLMOPT_TIMERFUNCTION, &HttpClient::OnTimer);
    curl_multi_setopt(_multi, CURLMOPT_TIMERDATA, this);
    // Curl reads 0 as no limit, hence the lower bound of 1.
    curl_multi_setopt(_multi, CURLMOPT_MAX_HOST_CONNECTIONS,
                      static_cast<long>(std::max(1, _options.MaxHostConnections)));
}

HttpClient::~HttpClient() {
    // The order matters: handles leave the multi handle before they are destroyed, then the multi
    // handle goes. The epoll descriptor is closed last, because curl can still call OnSocket while
    // it closes its connections.
    for (auto& [id, t] : _transfers) {
        if (t->InMulti) curl_multi_remove_handle(_multi, t->Easy);
    }
    _transfers.clear();
    if (_multi != nullptr) curl_multi_cleanup(_multi);
    if (_epoll >= 0) close(_epoll);
}

void HttpClient::SetDefaultCaFile(std::string caFile) { DefaultCa() = std::move(caFile); }

const std::string& HttpClient::DefaultCaFile() { return DefaultCa(); }

uint32_t HttpClient::Start(HttpRequest request) {
    if (_multi == nullptr || _epoll < 0) return 0;
    auto t = std::make_unique<Transfer>();
    t->Request = std::move(request);
    if (t->Request.Url.empty() || !t->Configure(_options.CaFile)) {
        Console::Error("HttpClient: cannot start a request to \"" + t->Request.Url + "\"");
        return 0;
    }
    if (curl_multi_add_handle(_multi, t->Easy) != CURLM_OK) {
        Console::Error("HttpClient: cannot queue a request to \"" + t->Request.Url + "\"");
        return 0;
    }
    // Set only after the add succeeded; on the failures above, the unique_ptr frees a Transfer
    // that was never in the multi handle.
    t->InMulti = true;
    uint32_t id = _nextId++;
    // Zero means failure to callers, so the counter skips it when it wraps.
    if (_nextId == 0) _nextId = 1;
    t->Id = id;
    _transfers.emplace(id, std::move(t));
    return id;
}

// Curl calls this when its interest in a socket changes, and the epoll set mirrors it.
int HttpClient::OnSocket(void* easy, int fd, int what, void* self, void* socketp) {
    (void)easy;
    (void)socketp;
    auto* client = static_cast<HttpClient*>(self);
    if (what == CURL_POLL_REMOVE) {
        epoll_ctl(client->_epoll, EPOLL_CTL_DEL, fd, nullptr);
        return 0;
    }
    epoll_event ev{};
    ev.data.fd = fd;
    if (what & CURL_POLL_IN) ev.events |= EPOLLIN;
    if (what & CURL_POLL_OUT) ev.events |= EPOLLOUT;
    // Modifying fails for a socket that is not yet in the set, and then it is added. This way no
    // list of known sockets is needed.
    if (epoll_ctl(client->_epoll, EPOLL_CTL_MOD, fd, &ev) != 0) {
        epoll_ctl(client->_epoll, EPOLL_CTL_ADD, fd, &ev);
    }
    return 0;
}

int HttpClient::OnTimer(void* multi, long timeoutMs, void* self) {
    (void)multi;
    auto* client = static_cast<HttpClient*>(self);
    // Curl sends a delay, or -1 to cancel. It is stored as a point in time on the steady clock, so
    // changes of the wall clock do not matter.
    client->_timerDue = timeoutMs < 0 ? -1 : SteadyMs() + timeoutMs;
    return 0;
}

void HttpClient::Drive(int fd, int events) {
    int flags = 0;
    if (events & EPOLLIN) flags |= CURL_CSELECT_IN;
    if (events & EPOLLOUT) flags |= CURL_CSELECT_OUT;
    // Curl is only told that something is wrong and finds the error on the socket itself.
    if (events & (EPOLLERR | EPOLLHUP)) flags |= CURL_CSELECT_ERR;
    int running = 0;
    curl_multi_socket_action(_multi, fd, flags, &running);
}

void HttpClient::Poll() {
    if (_multi == nullptr || _epoll < 0 || _transfers.empty()) return;
    epoll_event events[kEventsPerWait];
    int n = 0;
    do {
        n = epoll_wait(_epoll, events, kEventsPerWait, 0);
        for (int i = 0; i < n; ++i) Drive(events[i].data.fd, static_cast<int>(events[i].events));
    } while (n == kEventsPerWait);
    if (_timerDue >= 0 && SteadyMs() >= _timerDue) {
        // Cleared before the call, because curl may set a new timer through OnTimer during it and
        // clearing afterwards would lose that one.
        _timerDue = -1;
        int running = 0;
        curl_multi_socket_action(_multi, CURL_SOCKET_TIMEOUT, 0, &running);
    }
    Collect();
}

void HttpClient::Collect() {
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(_multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
        // Removing the handle invalidates the message, so the result is copied first.
        const CURLcode result = msg->data.result;
        curl_multi_remove_handle(_multi, msg->easy_handle);
        if (t == nullptr) continue;
        t->InMulti = false;
        t->Finish(result);
    }
}

// The pointer stays valid until Release, even when other transfers are started, because the map
// holds each Transfer by pointer.
const HttpResponse* HttpClient::Find(uint32_t id) const {
    auto it = _transfers.find(id);
    return it == _transfers.end() ? nullptr : &it->second->Response;
}

int HttpClient::Running() const {
    int running = 0;
    for (const auto& [id, t] : _transfers) running += t->Response.Done ? 0 : 1;
    return running;
}

size_t HttpClient::Buffered(uint32_t id) const {
    auto it = _transfers.find(id);
    return it == _transfers.end() ? 0 : it->second->Unread();
}

size_t HttpClient::Read(uint32_t id, char* dst, size_t max) {
    auto it = _transfers.find(id);
    if (it == _transfers.end() || dst == nullptr) return 0;
    Transfer& t = *it->second;
    const size_t n = std::min(max, t.Unread());
    if (n > 0) std::memcpy(dst, t.Stream.data() + t.StreamPos, n);
    t.StreamPos += n;
    if (t.StreamPos == t.Stream.size()) {
        t.Stream.clear();
        t.StreamPos = 0;
    } else if (t.StreamPos > t.Stream.size() / 2) {
        t.Stream.erase(0, t.StreamPos);
        t.StreamPos = 0;
    }
    // Resumes below half the limit (512 KiB) instead of just under it, so a transfer does not
    // pause and resume at every small read.
    if (t.Paused && t.Unread() < kStreamHighWater / 2 && t.InMulti) {
        // Cleared before resuming, because curl may deliver the held chunk inside the call and
        // OnBody may pause again.
        t.Paused = false;
        curl_easy_pause(t.Easy, CURLPAUSE_CONT);
    }
    return n;
}

void HttpClient::Release(uint32_t id) {
    auto it = _transfers.find(id);
    if (it == _transfers.end()) return;
    // A running transfer is taken out of the multi handle before the erase destroys its curl
    // handle.
    if (it->second->InMulti) curl_multi_remove_handle(_multi, it->second->Easy);
    _transfers.erase(it);
}

HttpResponse HttpClient::Perform(const HttpRequest& request, const std::string& caFile) {
    GlobalInit();
    Transfer t;
    t.Request = request;
    // Nobody could call Read during a blocking transfer, so a streamed body would pause at the
    // limit and never go on.
    t.Request.Streamed = false;
    if (t.Request.Url.empty() || !t.Configure(caFile.empty() ? DefaultCa() : caFile)) {
        t.Response.Done = true;
        t.Response.Failure = HttpFailure::Network;
        t.Response.Error = "cannot start the request";
        return t.Response;
    }
    t.Finish(curl_easy_perform(t.Easy));
    return std::move(t.Response);
}

}  // namespace engine
