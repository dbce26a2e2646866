#pragma once
// One file download: started by the download tick, answered (status and length), then read
// one piece per tick into a temporary file that replaces the target once complete. The end,
// good or bad, is reported on the tick after it happened, and exactly once.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class HttpClient;
}

namespace http {

// (isError, sessionId, isEnd, progress 0..1)
using HttpFileSessionDelegate = std::function<void(bool, std::uint32_t, bool, float)>;

class HttpFileSession {
public:
    // Limit of connecting and of a stall in the answer's body, in milliseconds; an answer that
    // has not begun after three of them ends the download. A setting (tests shorten it).
    inline static int TimeOut = 10000;
    // Bytes taken from the answer per tick.
    inline static int BuffLen = 409600;

    HttpFileSession(engine::HttpClient& client, std::uint32_t id, std::string url, std::string filePath,
                    HttpFileSessionDelegate handler);
    ~HttpFileSession();
    HttpFileSession(const HttpFileSession&) = delete;
    HttpFileSession& operator=(const HttpFileSession&) = delete;

    void Begin();
    // One tick of a started session (kTickMs of waiting when nothing has answered yet).
    void Update(int tickMs);
    void Stop();

    std::uint32_t Id = 0;
    std::string Url;
    std::string DownloadFilePath;
    HttpFileSessionDelegate Handler;
    // Finished and reported.
    bool IsOver = false;
    bool IsBegined = false;

private:
    // The answer's head has arrived: keep it, or end in error.
    void OnAsyncRespond();
    void Report();
    // The temporary file becomes the target; false (ended in error) when it cannot.
    bool Commit();
    void CloseTemp(bool remove);

    engine::HttpClient& _client;
    std::uint32_t _request = 0;
    bool _responded = false;
    std::vector<char> _buff;
    std::FILE* _fileStream = nullptr;
    int64_t _totalFileLength = 0;
    int64_t _curDownloadLength = 0;
    bool _isOver = false;
    bool _isError = false;
    std::string _tempDownLoadFilePath;
    int _waitedAsyn = 0;
    // Milliseconds since the answer's body last brought bytes.
    int _stalledMs = 0;
};

}  // namespace http
