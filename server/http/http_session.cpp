// One connection: waits for a request's first byte, reads its header and then its body within
// the limits, hands it to the worker pool and writes the answer, on one strand of the I/O
// threads. Nothing here blocks, so a connection that trickles bytes holds only its buffer.
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <chrono>

#include "server/http/http_core.h"

namespace server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// What a waiting connection reads at once: a whole small request, and little memory.
constexpr size_t kFirstRead = 1024;
// How long a closing connection is read away before it is dropped.
constexpr auto kGoodbye = std::chrono::seconds(2);

std::chrono::steady_clock::duration Seconds(double s) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(s));
}

const boost::system::error_category& kHttpErrors = http::make_error_code(http::error::bad_target).category();

bool HasBody(http::verb method) {
    return method == http::verb::post || method == http::verb::put || method == http::verb::patch;
}

template <class Stream>
class Session : public HttpConnection, public std::enable_shared_from_this<Session<Stream>> {
public:
    static constexpr bool kTls = !std::is_same_v<Stream, beast::tcp_stream>;

    Session(HttpCore& core, tcp::socket socket, std::string address)
        : _core(core),
          _limits(core.Options.Limits),
          _stream(MakeStream(core, std::move(socket))),
          _buffer(_limits.HeaderBytes + _limits.BodyBytes + kFirstRead),
          _address(std::move(address)) {}

    ~Session() override {
        _core.Unregister(_registered);
        _core.Cap.Release(_address);
    }

    void Start() {
        _registered = _core.Register(this->weak_from_this());
        if (_core.Stopping) return;
        if constexpr (kTls) {
            Lowest().expires_after(Seconds(_limits.IdleSeconds + _limits.RequestSeconds));
            _stream.async_handshake(asio::ssl::stream_base::server,
                                    [self = this->shared_from_this()](beast::error_code ec) {
                                        if (ec || self->_closing) return self->Close();
                                        self->WaitForRequest(self->_limits.IdleSeconds);
                                    });
        } else {
            WaitForRequest(_limits.IdleSeconds);
        }
    }

    void Shutdown() override {
        asio::post(_stream.get_executor(), [self = this->shared_from_this()] {
            self->_closing = true;
            if (!self->_busy) self->Close();
        });
    }

private:
    static Stream MakeStream(HttpCore& core, tcp::socket socket) {
        if constexpr (kTls) {
            return Stream(beast::tcp_stream(std::move(socket)), *core.Tls);
        } else {
            return Stream(std::move(socket));
        }
    }

    beast::tcp_stream& Lowest() { return beast::get_lowest_layer(_stream); }

    // The wait between requests reads into a small buffer; only a request that has begun gets
    // the header's room, and only for as long as its deadline allows.
    void WaitForRequest(double waitSeconds) {
        if (_buffer.size() > 0) return ReadHeader();
        _buffer.shrink_to_fit();
        Lowest().expires_after(Seconds(waitSeconds));
        _stream.async_read_some(_buffer.prepare(kFirstRead),
                                [self = this->shared_from_this()](beast::error_code ec, size_t n) {
                                    if (ec || self->_closing) return self->Close();
                                    self->_buffer.commit(n);
                                    self->ReadHeader();
                                });
    }

    void ReadHeader() {
        _parser.emplace();
        _parser->header_limit(static_cast<uint32_t>(_limits.HeaderBytes));
        _parser->body_limit(_limits.BodyBytes);
        // The deadline covers the whole request from its first byte on.
        Lowest().expires_after(Seconds(_limits.RequestSeconds));
        _started = std::chrono::steady_clock::now();
        _exchange = HttpExchange{};
        _exchange.RemoteAddress = _address;
        _exchange.Id = _core.NextRequestId();
        http::async_read_header(
            _stream, _buffer, *_parser,
            [self = this->shared_from_this()](beast::error_code ec, size_t) { self->OnHeader(ec); });
    }

    void OnHeader(beast::error_code ec) {
        if (_closing) return Close();
        if (ec == http::error::header_limit) return Refuse(431);
        if (ec == http::error::buffer_overflow) return Refuse(431);
        // The parser compares a stated length with the body limit as soon as it sees it.
        if (ec == http::error::body_limit) return Refuse(413);
        // A request that does not parse is answered; a peer that went away or ran out of time is not.
        if (ec) return ec.category() == kHttpErrors ? Refuse(400) : Close();
        const auto& header = _parser->get();
        _exchange.Method = std::string(header.method_string());
        _exchange.Path = std::string(header.target().substr(0, header.target().find('?')));
        size_t count = 0;
        for (auto it = header.begin(); it != header.end(); ++it) ++count;
        if (count > _limits.MaxHeaders) return Refuse(431);
        // The client sends plain bodies of a stated length; anything else would have to be
        // decoded before its size is known.
        if (header.find(http::field::transfer_encoding) != header.end()) return Refuse(501);
        if (header.find(http::field::content_encoding) != header.end()) return Refuse(415);
        const auto length = _parser->content_length();
        if (HasBody(header.method()) && !length) return Refuse(411);
        if (length && *length > _limits.BodyBytes) return Refuse(413);
        if (_parser->is_done()) return Dispatch();
        http::async_read(_stream, _buffer, *_parser,
                         [self = this->shared_from_this()](beast::error_code readError, size_t) {
                             if (self->_closing) return self->Close();
                             if (readError == http::error::body_limit) return self->Refuse(413);
                             if (readError) return self->Close();
                             self->Dispatch();
                         });
    }

    void Dispatch() {
        auto message = _parser->release();
        _parser.reset();
        _keepAlive = message.keep_alive();
        _head = message.method() == http::verb::head;
        HttpRequest request;
        request.Method = std::string(message.method_string());
        request.Path = _exchange.Path;
        request.RemoteAddress = _address;
        request.Id = _exchange.Id;
        for (const auto& field : message) {
            request.Headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
        }
        request.Body = std::move(message.body());

        int status = 0;
        const HttpRoute* route = _core.Find(request.Method, request.Path, status);
        if (!route) return Answer(HttpAnswer{status, {}, {}});
        if (route->OnIoThread) return Answer(route->Handler(request));
        _busy = true;
        // The I/O context has nothing of this connection to wait for while the workers have it;
        // the guard keeps it running until the answer is back.
        asio::post(_core.Workers, [self = this->shared_from_this(), route, request = std::move(request),
                                   work = asio::make_work_guard(_core.Io)] {
            HttpAnswer answer = route->Handler(request);
            asio::post(self->_stream.get_executor(),
                       [self, answer = std::move(answer)]() mutable { self->Answer(std::move(answer)); });
        });
    }

    // A request the layer refuses is answered and its connection closed: what follows on it
    // cannot be trusted to start where this one ends.
    void Refuse(int status) {
        _keepAlive = false;
        _head = false;
        _parser.reset();
        Answer(HttpAnswer{status, {}, {}});
    }

    void Answer(HttpAnswer answer) {
        ++_served;
        const bool keep = _keepAlive && !_closing && !_core.Stopping && _served < _limits.KeepAliveMax;
        _response = {};
        _response.version(11);
        _response.result(static_cast<unsigned>(answer.Status));
        if (!answer.ContentType.empty()) _response.set(http::field::content_type, answer.ContentType);
        _response.body() = std::move(answer.Body);
        _response.keep_alive(keep);
        _response.prepare_payload();
        if (_head) {
            // The length the GET would send, and nothing after the header.
            const size_t length = _response.body().size();
            _response.body().clear();
            _response.content_length(length);
        }
        _exchange.Status = static_cast<int>(answer.Status);
        // Counted before it is sent, so whoever has the answer also finds it in the metrics.
        Answered();
        _busy = true;
        Lowest().expires_after(Seconds(_limits.RequestSeconds));
        http::async_write(_stream, _response,
                          [self = this->shared_from_this(), keep](beast::error_code ec, size_t) {
                              self->_busy = false;
                              if (ec) return self->Close();
                              if (!keep || self->_closing) return self->Finish();
                              self->WaitForRequest(self->_limits.KeepAliveSeconds);
                          });
    }

    void Answered() {
        if (!_core.Options.OnAnswered) return;
        _exchange.Seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - _started).count();
        _core.Options.OnAnswered(_exchange);
    }

    // Ends the connection at once: nothing more is owed to the peer.
    void Close() {
        if (_closed) return;
        _closed = true;
        beast::error_code ignored;
        Lowest().socket().shutdown(tcp::socket::shutdown_both, ignored);
        Lowest().close();
    }

    // Ends the connection after an answer: the peer may still be sending (a refused body), and
    // closing a socket with unread bytes resets it, which can destroy the answer before the
    // peer has read it. So the sending side is closed and the rest is read away for a moment.
    void Finish() {
        if (_closed) return;
        Lowest().expires_after(kGoodbye);
        if constexpr (kTls) {
            _stream.async_shutdown([self = this->shared_from_this()](beast::error_code) { self->Close(); });
        } else {
            beast::error_code ignored;
            Lowest().socket().shutdown(tcp::socket::shutdown_send, ignored);
            Drain();
        }
    }

    void Drain() {
        _buffer.consume(_buffer.size());
        _stream.async_read_some(_buffer.prepare(kFirstRead),
                                [self = this->shared_from_this()](beast::error_code ec, size_t) {
                                    if (ec) return self->Close();
                                    self->Drain();
                                });
    }

    HttpCore& _core;
    const HttpLimits& _limits;
    Stream _stream;
    beast::flat_buffer _buffer;
    std::optional<http::request_parser<http::string_body>> _parser;
    http::response<http::string_body> _response;
    std::string _address;
    std::list<std::weak_ptr<HttpConnection>>::iterator _registered;
    std::chrono::steady_clock::time_point _started;
    HttpExchange _exchange;
    int _served = 0;
    bool _keepAlive = false;
    bool _head = false;     // the request being answered is a HEAD
    bool _busy = false;     // a request is with the workers or its answer is being written
    bool _closing = false;  // the server stops: close once the answer is out
    bool _closed = false;
};

}  // namespace

void StartHttpConnection(HttpCore& core, tcp::socket socket, std::string address) {
    if (core.Tls) {
        std::make_shared<Session<beast::ssl_stream<beast::tcp_stream>>>(core, std::move(socket),
                                                                        std::move(address))
            ->Start();
    } else {
        std::make_shared<Session<beast::tcp_stream>>(core, std::move(socket), std::move(address))->Start();
    }
}

}  // namespace server
