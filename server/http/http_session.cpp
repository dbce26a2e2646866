// One connection: waits for a request's first byte, reads its header and then its body within
// the limits, answers it on the I/O thread or hands it to the worker pool, and writes the answer.
// Every step runs on the thread of the connection's loop, one at a time, and at most one
// operation of the socket is ever pending, so the connection needs no strand and no lock.
// Nothing here blocks, so a connection that trickles bytes holds only its buffer.
//
// A plain connection writes its answer with a direct non-blocking call, so an answer that fits
// the socket's buffer is sent at once, and waits for the socket only for what did not fit.
#include <array>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/basic_parser.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/status.hpp>
#include <charconv>
#include <chrono>
#include <utility>

#include "server/http/http_core.h"

namespace server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// What a waiting connection reads at once: a whole small request, and little memory.
constexpr size_t kWaitingRead = 1024;
// What a connection reads at once while a request is under way.
constexpr size_t kRequestRead = 8 * 1024;

const boost::system::error_category& kParseErrors = http::make_error_code(http::error::bad_target).category();

bool MethodHasBody(http::verb method) {
    return method == http::verb::post || method == http::verb::put || method == http::verb::patch;
}

// Reads one request straight into the HttpRequest a route sees, with no message in between.
class RequestReader : public http::basic_parser<true> {
public:
    RequestReader(HttpRequest& request, size_t maxHeaders) : _request(request), _maxHeaders(maxHeaders) {}

    http::verb Method = http::verb::unknown;
    size_t Fields = 0;
    bool TransferEncoding = false;
    bool ContentEncoding = false;

private:
    void on_request_impl(http::verb method, beast::string_view methodText, beast::string_view target, int,
                         beast::error_code&) override {
        Method = method;
        _request.Method.assign(methodText.data(), methodText.size());
        const size_t query = target.find('?');
        _request.Path.assign(target.data(), query == beast::string_view::npos ? target.size() : query);
    }
    void on_response_impl(int, beast::string_view, int, beast::error_code&) override {}
    void on_field_impl(http::field name, beast::string_view nameText, beast::string_view value,
                       beast::error_code&) override {
        // Past the cap nothing more is kept: the request is refused once its header is in.
        if (++Fields > _maxHeaders) return;
        if (name == http::field::transfer_encoding) TransferEncoding = true;
        if (name == http::field::content_encoding) ContentEncoding = true;
        _request.Headers.emplace_back(std::piecewise_construct,
                                      std::forward_as_tuple(nameText.data(), nameText.size()),
                                      std::forward_as_tuple(value.data(), value.size()));
    }
    void on_header_impl(beast::error_code&) override {}
    void on_body_init_impl(const boost::optional<uint64_t>& length, beast::error_code&) override {
        // The length was held to the body limit by the parser already.
        if (length) _request.Body.reserve(static_cast<size_t>(*length));
    }
    size_t on_body_impl(beast::string_view body, beast::error_code&) override {
        _request.Body.append(body.data(), body.size());
        return body.size();
    }
    void on_chunk_header_impl(uint64_t, beast::string_view, beast::error_code&) override {}
    size_t on_chunk_body_impl(uint64_t, beast::string_view body, beast::error_code&) override {
        return body.size();
    }
    void on_finish_impl(beast::error_code&) override {}

    HttpRequest& _request;
    size_t _maxHeaders;
};

template <class Stream>
class Session final : public LoopConnection {
public:
    static constexpr bool kTls = !std::is_same_v<Stream, HttpSocket>;

    Session(HttpCore& core, IoLoop& loop, HttpSocket socket, std::string address)
        : LoopConnection(loop),
          _core(core),
          _limits(core.Options.Limits),
          _stream(MakeStream(core, std::move(socket))),
          _buffer(_limits.HeaderBytes + _limits.BodyBytes + kRequestRead),
          _address(std::move(address)) {
        _core.Opened();
        _request.RemoteAddress = _address;
    }

    ~Session() override {
        _core.Cap.Release(_address);
        _core.Closed();
    }

    void Start() {
        if (_core.Stopping) {
            Close();
            return Settle();
        }
        boost::system::error_code ignored;
        Socket().non_blocking(true, ignored);
        if constexpr (kTls) {
            _deadline = Clock::now() + LoopSeconds(_limits.IdleSeconds + _limits.RequestSeconds);
            ++_ops;
            _stream.async_handshake(asio::ssl::stream_base::server, [this](boost::system::error_code ec) {
                --_ops;
                if (ec || _closing) {
                    Close();
                } else {
                    _deadline = Clock::now() + LoopSeconds(_limits.IdleSeconds);
                    Pump();
                }
                Settle();
            });
        } else {
            _deadline = Clock::now() + LoopSeconds(_limits.IdleSeconds);
            Pump();
        }
        Settle();
    }

    void Expire() override { CloseFromOutside(); }

    void Shutdown() override {
        _closing = true;
        if (!_busy) CloseFromOutside();
    }

private:
    static Stream MakeStream(HttpCore& core, HttpSocket socket) {
        if constexpr (kTls) {
            return Stream(std::move(socket), *core.Tls);
        } else {
            return socket;
        }
    }

    HttpSocket& Socket() {
        if constexpr (kTls) {
            return _stream.next_layer();
        } else {
            return _stream;
        }
    }

    // Ends a connection once nothing of it is pending any more. Called last in every handler.
    void Settle() {
        if (_closed && _ops == 0) delete this;
    }

    // The sweep and the stop close a connection from outside its handlers, so its end is left
    // to a handler of its own.
    void CloseFromOutside() {
        Close();
        if (_ops > 0) return;
        ++_ops;
        asio::post(_loop.Io(), [this] {
            --_ops;
            Settle();
        });
    }

    // Reads and parses until a request is dispatched or refused, or the socket has nothing more
    // for now. A request answered at once goes on to the next in the same loop.
    void Pump() {
        _pumping = true;
        while (PumpStep()) {
        }
        _pumping = false;
    }

    // False once the connection waits for something.
    bool PumpStep() {
        if (_buffer.size() > 0) {
            if (!_reader) BeginRequest();
            if (!Parse()) return std::exchange(_again, false);
        }
        WaitForBytes();
        return false;
    }

    // The wait between requests reads into a small buffer; only a request that has begun gets
    // the header's room, and only for as long as its deadline allows. The socket's own read
    // tries at once only when the last one did not take all there was, so the wait for the next
    // request costs no failed read.
    void WaitForBytes() {
        const size_t room =
            std::min(_reader ? kRequestRead : kWaitingRead, _buffer.max_size() - _buffer.size());
        if (room == 0) return Refuse(431);
        ++_ops;
        _stream.async_read_some(_buffer.prepare(room), [this](boost::system::error_code ec, size_t n) {
            --_ops;
            if (_closed || _closing) {
                Close();
            } else if (ec) {
                PeerEnded();
            } else {
                _buffer.commit(n);
                Pump();
            }
            Settle();
        });
    }

    // The peer went away, or the socket failed. A request it had begun is answered as one that
    // does not parse, for a peer that only closed its sending side; otherwise nothing is owed.
    void PeerEnded() {
        if (_reader && _reader->got_some() && !_closed && !_closing) return Refuse(400);
        Close();
    }

    void BeginRequest() {
        _request.Method.clear();
        _request.Path.clear();
        _request.Headers.clear();
        _request.Body.clear();
        _request.Id = RequestId{_core.RequestIdPrefix, _loop.NextSerial()};
        _reader.emplace(_request, _limits.MaxHeaders);
        _reader->header_limit(static_cast<uint32_t>(_limits.HeaderBytes));
        _reader->body_limit(_limits.BodyBytes);
        _headerChecked = false;
        // The deadline covers the whole request from its first byte on.
        _started = Clock::now();
        _deadline = _started + LoopSeconds(_limits.RequestSeconds);
    }

    // Feeds the parser what has come. False once the request has been dispatched or refused.
    bool Parse() {
        for (;;) {
            beast::error_code ec;
            const size_t used = _reader->put(_buffer.data(), ec);
            _buffer.consume(used);
            if (ec == http::error::need_more) return true;
            if (ec) {
                if (ec == http::error::header_limit) return Refuse(431), false;
                // The parser compares a stated length with the body limit as soon as it sees it.
                if (ec == http::error::body_limit) return Refuse(413), false;
                // A request that does not parse is answered, one whose body goes wrong is not.
                if (!_headerChecked && ec.category() == kParseErrors) return Refuse(400), false;
                Close();
                return false;
            }
            if (_reader->is_header_done() && !_headerChecked) {
                _headerChecked = true;
                if (!HeaderAllowed()) return false;
                _reader->eager(true);
            }
            if (_reader->is_done()) return Dispatch(), false;
            if (_buffer.size() == 0) return true;
        }
    }

    bool HeaderAllowed() {
        const RequestReader& r = *_reader;
        if (r.Fields > _limits.MaxHeaders) return Refuse(431), false;
        // The client sends plain bodies of a stated length; anything else would have to be
        // decoded before its size is known.
        if (r.TransferEncoding) return Refuse(501), false;
        if (r.ContentEncoding) return Refuse(415), false;
        const auto length = r.content_length();
        if (MethodHasBody(r.Method) && !length) return Refuse(411), false;
        if (length && *length > _limits.BodyBytes) return Refuse(413), false;
        return true;
    }

    void Dispatch() {
        _keepAlive = _reader->keep_alive();
        _head = _reader->Method == http::verb::head;
        _reader.reset();
        int status = 0;
        const HttpRoute* route = _core.Find(_request.Method, _request.Path, status);
        if (!route) return Answer(HttpAnswer{status, {}, {}});
        if (route->OnIoThread) return Answer(route->OnIoThread(_request));
        HttpServer::Later later;
        if (route->Split) {
            HttpAnswer answer = route->Split(_request, later);
            if (!later.OnWorker && !later.Elsewhere) return Answer(std::move(answer));
        } else {
            later.OnWorker = [route, this] { return route->Handler(_request); };
        }
        // Something else has the request: nothing of the connection is pending meanwhile, and
        // its deadline waits for the answer.
        _busy = true;
        _deadline = kNoDeadline;
        ++_ops;
        if (later.Elsewhere) {
            _core.ReplyHandedOut();
            later.Elsewhere([this, core = &_core](HttpServer::Rest finish) {
                asio::post(_loop.Io(), [this, finish = std::move(finish)] {
                    --_ops;
                    Answer(finish());
                    Settle();
                });
                core->ReplyCalled();
            });
            return;
        }
        asio::post(_core.Workers, [this, rest = std::move(later.OnWorker)] {
            HttpAnswer answer = rest();
            asio::post(_loop.Io(), [this, answer = std::move(answer)]() mutable {
                --_ops;
                Answer(std::move(answer));
                Settle();
            });
        });
    }

    // A request the layer refuses is answered and its connection closed: what follows on it
    // cannot be trusted to start where this one ends.
    void Refuse(int status) {
        _keepAlive = false;
        _head = false;
        _reader.reset();
        Answer(HttpAnswer{status, {}, {}});
    }

    void Answer(HttpAnswer answer) {
        if (_closed) return;
        ++_served;
        _keep = _keepAlive && !_closing && !_core.Stopping && _served < _limits.KeepAliveMax;
        _answer = std::move(answer);
        WriteHead();
        const auto now = Clock::now();
        Answered(now);
        _busy = true;
        std::array<asio::const_buffer, 2> out{asio::buffer(_headText),
                                              asio::buffer(_head ? std::string_view() : _answer.Body)};
        size_t sent = 0;
        if constexpr (!kTls) {
            boost::system::error_code ec;
            sent = Socket().write_some(out, ec);
            if (ec && ec != asio::error::would_block && ec != asio::error::try_again) return Close();
            if (sent == out[0].size() + out[1].size()) return Written(now);
        }
        // What did not fit is written as the socket takes it, within the request's time.
        _deadline = now + LoopSeconds(_limits.RequestSeconds);
        const size_t headLeft = sent < out[0].size() ? out[0].size() - sent : 0;
        out[1] += sent > out[0].size() ? sent - out[0].size() : 0;
        out[0] = asio::buffer(_headText) + (out[0].size() - headLeft);
        ++_ops;
        asio::async_write(_stream, out, [this](boost::system::error_code ec, size_t) {
            --_ops;
            if (ec) {
                Close();
            } else {
                Written(Clock::now());
            }
            Settle();
        });
    }

    // The status line and the headers the answer goes with.
    void WriteHead() {
        const auto status = static_cast<unsigned>(_answer.Status);
        _headText.assign("HTTP/1.1 ");
        char number[24];
        _headText.append(number, std::to_chars(number, number + sizeof number, status).ptr);
        _headText += ' ';
        const auto reason = http::obsolete_reason(static_cast<http::status>(status));
        _headText.append(reason.data(), reason.size());
        _headText += "\r\n";
        if (!_answer.ContentType.empty()) {
            _headText += "Content-Type: ";
            _headText += _answer.ContentType;
            _headText += "\r\n";
        }
        // A HEAD's length is the one its GET would send.
        _headText += "Content-Length: ";
        _headText.append(number, std::to_chars(number, number + sizeof number, _answer.Body.size()).ptr);
        _headText += "\r\n";
        if (!_keep) _headText += "Connection: close\r\n";
        _headText += "\r\n";
    }

    void Written(Clock::time_point now) {
        _busy = false;
        if (!_keep || _closing) return Finish();
        _deadline = now + LoopSeconds(_limits.KeepAliveSeconds);
        // The buffer of a large request goes back; a small one is kept for the next.
        if (_buffer.size() == 0 && _buffer.capacity() > kWaitingRead) _buffer.shrink_to_fit();
        if (_pumping) {
            _again = true;  // the loop that answered goes on
        } else {
            Pump();
        }
    }

    // Counted before it is sent, so whoever has the answer also finds it in the metrics.
    void Answered(Clock::time_point now) {
        if (!_core.Options.OnAnswered) return;
        HttpExchange e;
        e.Method = _request.Method;
        e.Path = _request.Path;
        e.RemoteAddress = _address;
        e.Id = _request.Id;
        e.Status = _answer.Status;
        e.Seconds = std::chrono::duration<double>(now - _started).count();
        _core.Options.OnAnswered(e);
    }

    // Ends the connection at once: nothing more is owed to the peer.
    void Close() {
        if (_closed) return;
        _closed = true;
        _deadline = kNoDeadline;
        boost::system::error_code ignored;
        Socket().shutdown(tcp::socket::shutdown_both, ignored);
        Socket().close(ignored);
    }

    // Ends the connection after an answer: the peer may still be sending (a refused body), and
    // closing a socket with unread bytes resets it, which can destroy the answer before the
    // peer has read it. So the sending side is closed and the rest is read away for a moment.
    void Finish() {
        if (_closed) return;
        _deadline = Clock::now() + LoopSeconds(kGoodbyeSeconds);
        if constexpr (kTls) {
            ++_ops;
            _stream.async_shutdown([this](boost::system::error_code) {
                --_ops;
                Close();
                Settle();
            });
        } else {
            boost::system::error_code ignored;
            Socket().shutdown(tcp::socket::shutdown_send, ignored);
            Drain();
        }
    }

    void Drain() {
        _buffer.consume(_buffer.size());
        ++_ops;
        Socket().async_read_some(_buffer.prepare(kWaitingRead), [this](boost::system::error_code ec, size_t) {
            --_ops;
            if (ec || _closed) {
                Close();
            } else {
                Drain();
            }
            Settle();
        });
    }

    HttpCore& _core;
    const HttpLimits& _limits;
    Stream _stream;
    beast::flat_buffer _buffer;
    std::optional<RequestReader> _reader;  // while a request is being read
    HttpRequest _request;                  // kept until its answer is sent
    HttpAnswer _answer;                    // kept until it is sent
    std::string _headText;
    std::string _address;
    Clock::time_point _started;
    int _served = 0;
    int _ops = 0;  // operations and worker jobs pending
    bool _headerChecked = false;
    bool _pumping = false;    // Pump is on the stack
    bool _again = false;      // an answer sent within Pump: it goes on reading
    bool _keepAlive = false;  // the request allows the connection to go on
    bool _keep = false;       // the answer being sent leaves it open
    bool _head = false;       // the request being answered is a HEAD
    bool _busy = false;       // a request is with the workers or its answer is being written
    bool _closing = false;    // the server stops: close once the answer is out
    bool _closed = false;
};

}  // namespace

void StartHttpConnection(HttpCore& core, IoLoop& loop, HttpSocket socket, std::string address) {
    if (core.Tls) {
        (new Session<asio::ssl::stream<HttpSocket>>(core, loop, std::move(socket), std::move(address)))
            ->Start();
    } else {
        (new Session<HttpSocket>(core, loop, std::move(socket), std::move(address)))->Start();
    }
}

}  // namespace server
