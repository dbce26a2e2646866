/*
 * Runs text requests and file downloads over one engine::HttpClient that lives from Initialize to
 * Uninitialize. Text requests become routines under kRoutineTag, while downloads wait in a list of
 * sessions that TickDownloads begins and steps. A session that is over stays in the list until
 * Clean drops it, which is held off while a tick walks the list. Initialize has to come before the
 * first download is registered, because a session is built on *_client.
 */
#include "http/http_mgr.h"

#include <filesystem>
#include <system_error>

#include "engine/core/file_io.h"
#include "engine/core/paths.h"
#include "framework/base/lum_log.h"
#include "framework/schedule/cor_mgr.h"
#include "framework/schedule/ext_i_schedule_handler.h"
#include "http/http_helper.h"

namespace http {

namespace {

constexpr int kSyncTimeoutSeconds = 10;

// Empties the directory, creating it when missing.
void ResetDir(const std::string& dir) {
    std::error_code ec;
    // The error_code form does not throw, so a directory that cannot be fully removed does not end
    // start-up here.
    std::filesystem::remove_all(dir, ec);
    engine::EnsureDir(dir);
}

}  // namespace

std::string HttpMgr::TempDir() { return engine::Paths::Join(engine::Paths::CacheDir(), "HttpTemp"); }

bool HttpMgr::Initialize() {
    _client = std::make_unique<engine::HttpClient>();
    _currentId = 1;
    // Pieces of downloads an earlier run left behind are of no use.
    ResetDir(TempDir());
    _timer = fw::ExtIScheduleHandler::AddTimer(this, kTickMs, true);
    return true;
}

void HttpMgr::Uninitialize() {
    _currentId = 1;
    // Sessions and routines go before _client.reset(), since both work through the client.
    _httpSessions.Clear();
    if (fw::CorMgr::IsValidate()) fw::CorMgr::GetInstance()->StopAllSessionWithTag(kRoutineTag);
    fw::ExtIScheduleHandler::RemoveTimer(this);
    _timer = 0;
    _client.reset();
    std::error_code ec;
    std::filesystem::remove_all(TempDir(), ec);
}

void HttpMgr::Update() {
    if (_client) _client->Poll();
}

void HttpMgr::OnScheduleHandle(fw::ScheduleType type, std::uint32_t id) {
    if (type == fw::ScheduleType::Timer && id == _timer) TickDownloads();
}

void HttpMgr::AsyncGetText(const std::string& url, TextCallback callback, int timeout) {
    if (url.empty() || !fw::CorMgr::IsValidate()) {
        // The refusal is answered inside this call, so a caller must be ready for its callback
        // before the function returns.
        if (callback) callback(kErrorText);
        return;
    }
    fw::CorMgr::GetInstance()->StartSessionWithTag(kRoutineTag,
                                                   HttpHelper::WWWRequest(url, std::move(callback), timeout));
}

std::string HttpMgr::SyncGetText(const std::string& url) {
    if (url.empty()) return kErrorText;
    return HttpHelper::SyncGetHttpResponse(url, kSyncTimeoutSeconds, "", "");
}

void HttpMgr::AsyncGetTextByPostUrl(const std::string& url, const std::string& postData,
                                    TextCallback callback) {
    if (url.empty() || !fw::CorMgr::IsValidate()) {
        if (callback) callback(kErrorText);
        return;
    }
    fw::CorMgr::GetInstance()->StartSessionWithTag(
        kRoutineTag, HttpHelper::GetTextByPostUrl(url, postData, std::move(callback)));
}

std::uint32_t HttpMgr::RegisteFileHttpDownload(std::string url, const std::string& filePath,
                                               HttpFileSessionDelegate handler) {
    if (url.empty() || filePath.empty()) {
        fw::LumLog::LogE("RegisteFileHttpDownload:Arg Error");
        return 0;
    }
    if (url.find("http://") == std::string::npos && url.find("https://") == std::string::npos) {
        url = "http://" + url;
    }
    // Ids start at 1, which leaves 0 to mean "refused". Adding the session only queues it; a tick
    // begins it once there is room.
    const std::uint32_t id = _currentId++;
    _httpSessions.Add(
        std::make_unique<HttpFileSession>(*_client, id, std::move(url), filePath, std::move(handler)));
    return id;
}

void HttpMgr::UnRegisteFileHttpDownload(std::uint32_t sid) {
    for (auto& session : _httpSessions) {
        if (session && session->Id == sid) {
            session->Stop();
            // During a tick Clean returns at once, so this mark is what makes the walk skip the
            // session until the tick's own Clean drops it.
            session->IsOver = true;
            break;
        }
    }
    Clean();
}

void HttpMgr::Clean() {
    // A handler called from the tick may unregister: the tick cleans up after its walk.
    if (_ticking) return;
    // Backwards, so that RemoveAt shifts only entries already looked at.
    for (int i = _httpSessions.Count() - 1; i >= 0; --i) {
        const auto& session = _httpSessions[i];
        if (!session || session->IsOver) _httpSessions.RemoveAt(i);
    }
}

void HttpMgr::TickDownloads() {
    if (!_client) return;
    _client->Poll();
    _ticking = true;
    // Sessions registered by a handler during the walk are seen in the same walk.
    int running = 0;
    for (int i = 0; i < _httpSessions.Count(); ++i) {
        // The list may grow while a handler runs, but the session itself stays where it is, and
        // Clean deletes nothing while _ticking is set.
        HttpFileSession* session = _httpSessions[i].get();
        if (session == nullptr || session->IsOver) continue;
        if (session->IsBegined) {
            session->Update(kTickMs);
            ++running;
        } else if (running < MaxParallelCnt) {
            session->Begin();
            ++running;
        }
    }
    _ticking = false;
    Clean();
}

}  // namespace http
