#pragma once
// Plain web traffic: text GETs and JSON POSTs with a callback, and file downloads into the
// cache with progress. The transfers share one connection pool polled every frame; the
// downloads are stepped by a 50 ms timer, at most ten at a time, through a temporary file
// under "HttpTemp" that is emptied when the manager comes up and when it goes.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/net/http_client.h"
#include "framework/base/lum_array_list.h"
#include "framework/base/singleton.h"
#include "framework/schedule/i_schedule_handler.h"
#include "http/http_file_session.h"

namespace http {

using TextCallback = std::function<void(const std::string&)>;

class HttpMgr : public fw::MonoSingleton<HttpMgr>, public fw::IScheduleHandler {
public:
    static constexpr int MaxParallelCnt = 10;
    static constexpr int kTickMs = 50;
    // The routines of the text requests run under this tag, so they stop with the manager.
    static constexpr const char* kRoutineTag = "HttpMgr";
    // What a failed text request answers.
    static constexpr const char* kErrorText = "error";

    // The cache directory joined with "HttpTemp".
    static std::string TempDir();

    bool Initialize() override;
    void Uninitialize() override;
    // Every frame: the transfers move on.
    void Update() override;
    void OnScheduleHandle(fw::ScheduleType type, std::uint32_t id) override;

    // GET with a timeout in seconds; callback gets the body, or "error".
    void AsyncGetText(const std::string& url, TextCallback callback, int timeout);
    // Blocking GET with a 10 s limit; "error" for an empty address, "" when it fails.
    std::string SyncGetText(const std::string& url);
    // JSON POST with a 10 s limit; callback gets the body of a 200 answer, or "error".
    void AsyncGetTextByPostUrl(const std::string& url, const std::string& postData, TextCallback callback);

    // The new download's id, or 0 (and an error line) for an empty address or file path.
    std::uint32_t RegisteFileHttpDownload(std::string url, const std::string& filePath,
                                          HttpFileSessionDelegate handler);
    // Stops the download without a callback.
    void UnRegisteFileHttpDownload(std::uint32_t sid);
    // Drops finished downloads.
    void Clean();
    int SessionCount() const { return _httpSessions.Count(); }

    // The transfers of this manager, shared by its routines and downloads.
    engine::HttpClient& Client() { return *_client; }

    // One tick of the downloads (the timer's work, callable by tests).
    void TickDownloads();

private:
    std::uint32_t _currentId = 1;
    fw::LumArrayList<std::unique_ptr<HttpFileSession>> _httpSessions{3};
    std::unique_ptr<engine::HttpClient> _client;
    std::uint32_t _timer = 0;
    bool _ticking = false;
};

}  // namespace http
