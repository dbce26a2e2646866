#include "http/http_file_session.h"

#include <filesystem>
#include <system_error>

#include "engine/core/console.h"
#include "engine/core/file_io.h"
#include "engine/core/paths.h"
#include "engine/net/http_client.h"
#include "framework/base/lum_log.h"
#include "http/http_mgr.h"

namespace http {

namespace {

// Three limits of waiting for the first answer end a download that was never answered.
constexpr int kResponseWaitFactor = 3;

}  // namespace

// The client is kept by reference and used again by the destructor through Stop, so it must
// outlive the session.
HttpFileSession::HttpFileSession(engine::HttpClient& client, std::uint32_t id, std::string url,
                                 std::string filePath, HttpFileSessionDelegate handler)
    : Id(id),
      Url(std::move(url)),
      DownloadFilePath(std::move(filePath)),
      Handler(std::move(handler)),
      _client(client) {}

HttpFileSession::~HttpFileSession() { Stop(); }

void HttpFileSession::Begin() {
    IsBegined = true;
    if (Url.empty()) {
        fw::LumLog::LogE("HttpFileSession Url is Error");
        _isOver = _isError = true;
        return;
    }
    if (DownloadFilePath.empty()) {
        fw::LumLog::LogE("HttpFileSession DownloadFilePath is Error");
        _isOver = _isError = true;
        return;
    }
    _tempDownLoadFilePath = engine::Paths::Join(HttpMgr::TempDir(), std::to_string(Id) + ".temp");
    engine::HttpRequest request;
    request.Url = Url;
    // A large file may take long, so the transfer as a whole has no limit. The wait for the
    // answer is the session's own (three limits, counted by the ticks), and a stalled body is
    // timed from the answer on: a limit of the transfer engine on silence would also count the
    // wait for the answer and end a silent server's download early.
    request.TimeoutMs = 0;
    request.ConnectTimeoutMs = TimeOut;
    request.StallTimeoutMs = 0;
    request.FollowRedirects = true;
    request.Http10 = Url.find("https://") != std::string::npos;
    request.Streamed = true;
    _request = _client.Start(std::move(request));
    if (_request == 0) _isOver = _isError = true;
}

void HttpFileSession::OnAsyncRespond() {
    const engine::HttpResponse* r = _client.Find(_request);
    if (r == nullptr) return;
    // Only 200 starts the download. Other statuses outside 400 to 599 are waited on until the
    // transfer is done and then end in error.
    if (r->Responded && r->Status == 200) {
        _responded = true;
        _totalFileLength = r->ContentLength;
        _curDownloadLength = 0;
        // Sized once, so a later change of BuffLen does not touch a download that is already being
        // read.
        _buff.resize(static_cast<size_t>(BuffLen));
        engine::EnsureDir(HttpMgr::TempDir());
        engine::RemoveFile(_tempDownLoadFilePath);
        _fileStream = std::fopen(_tempDownLoadFilePath.c_str(), "wb");
        if (_fileStream == nullptr) {
            fw::LumLog::LogE("HttpFileSession cannot write " + _tempDownLoadFilePath);
            _isOver = _isError = true;
        }
    } else if (r->Responded && r->Status >= 400 && r->Status < 600) {
        fw::LumLog::LogE("HttpFileSession--->Error:" + std::to_string(r->Status));
        _isOver = _isError = true;
    } else if (r->Done) {
        // No answer at all, or one that is neither a success nor an error.
        fw::LumLog::LogE(r->Error.empty() ? "HttpFileSession no usable answer" : r->Error);
        _isOver = _isError = true;
    }
    if (_isError) fw::LumLog::LogE("HttpFileSession Exception Or Error Finaly:" + Url);
}

void HttpFileSession::Update(int tickMs) {
    if (IsOver) return;
    if (_isError) {
        Stop();
        Report();
        return;
    }
    if (_isOver) {
        Stop();
        Report();
        return;
    }
    if (!_responded) OnAsyncRespond();
    if (_isOver) return;  // reported on the next tick
    if (_responded) {
        const size_t n = _client.Read(_request, _buff.data(), _buff.size());
        const engine::HttpResponse* r = _client.Find(_request);
        if (n > 0) {
            if (std::fwrite(_buff.data(), 1, n, _fileStream) != n) {
                fw::LumLog::LogE("HttpFileSession Read Exception :cannot write " + _tempDownLoadFilePath);
                _isOver = _isError = true;
                return;
            }
            _curDownloadLength += static_cast<int64_t>(n);
            _stalledMs = 0;
            // An answer without a length shows no progress until it ends.
            const float progress = _totalFileLength > 0 ? static_cast<float>(_curDownloadLength) /
                                                              static_cast<float>(_totalFileLength)
                                                        : 0.0f;
            if (Handler) Handler(false, Id, false, progress);
            if (_totalFileLength > 0 && _curDownloadLength >= _totalFileLength) {
                _isOver = true;
                if (!Commit()) _isError = true;
            }
            return;
        }
        if (r == nullptr || !r->Done) {
            // Nothing new yet: an answer that stays silent for a whole limit has failed.
            _stalledMs += tickMs;
            if (_stalledMs >= TimeOut) {
                fw::LumLog::LogE("HttpFileSession Read Exception :no data for " + std::to_string(_stalledMs) +
                                 " ms");
                _isOver = _isError = true;
            }
            return;
        }
        if (r->Failed()) {
            fw::LumLog::LogE("HttpFileSession Read Exception :" + r->Error);
            _isOver = _isError = true;
            return;
        }
        // The transfer engine itself fails an answer shorter than its announced length.
        fw::LumLog::LogD("FileHttpSession:Downloaded End");
        _isOver = true;
        if (!Commit()) _isError = true;
        return;
    }
    _waitedAsyn += tickMs;
    if (_waitedAsyn >= kResponseWaitFactor * TimeOut) {
        engine::Console::Log("等待响应超时！");
        _isOver = _isError = true;
    }
}

bool HttpFileSession::Commit() {
    if (_fileStream == nullptr) return false;
    // Buffered bytes may fail to reach the disk only now, so the flush decides whether the file
    // may replace the target.
    const bool flushed = std::fflush(_fileStream) == 0;
    std::fclose(_fileStream);
    _fileStream = nullptr;
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path target(DownloadFilePath);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    // Rename when the target lies on the same disk; else copy next to it first, so the
    // target is never seen half-written.
    if (flushed) {
        fs::rename(_tempDownLoadFilePath, target, ec);
        if (ec) {
            // The copy lands beside the target, "a.bin.part" for "a.bin", so the final rename
            // stays on one disk. The old ec is cleared first, so that only the copy and its rename
            // decide the outcome.
            const fs::path side = target.string() + ".part";
            ec.clear();
            fs::copy_file(_tempDownLoadFilePath, side, fs::copy_options::overwrite_existing, ec);
            if (!ec) fs::rename(side, target, ec);
            if (ec) fs::remove(side);
        }
    }
    // Removed on success and failure alike; after a rename there is nothing left under this name.
    engine::RemoveFile(_tempDownLoadFilePath);
    if (!flushed || ec) {
        fw::LumLog::LogE("HttpFileSession cannot store " + DownloadFilePath);
        return false;
    }
    return true;
}

void HttpFileSession::CloseTemp(bool remove) {
    // After Commit the stream is null, so the Stop that follows a finished download has no file to
    // close.
    if (_fileStream == nullptr) return;
    std::fclose(_fileStream);
    _fileStream = nullptr;
    if (remove) engine::RemoveFile(_tempDownLoadFilePath);
}

void HttpFileSession::Report() {
    if (Handler) {
        // The handler may unregister this session: it is only marked, removed by Clean later.
        HttpFileSessionDelegate handler = std::move(Handler);
        // A moved-from std::function has an unspecified state; emptying it makes sure a second
        // Report calls nothing.
        Handler = nullptr;
        handler(_isError, Id, true, _isError ? 0.0f : 1.0f);
    }
    // Written after the handler returns, so the session must still exist then.
    IsOver = true;
}

// Can be called repeatedly: the request id and the stream are reset once released. It does not
// call the handler, so destroying a session reports nothing.
void HttpFileSession::Stop() {
    _isOver = true;
    if (_request != 0) {
        _client.Release(_request);
        _request = 0;
    }
    CloseTemp(true);
    // Assigning a new vector gives the memory back, where clear() would keep its capacity.
    _buff = std::vector<char>();
}

}  // namespace http
