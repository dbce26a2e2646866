#include "bare_beast_server.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

namespace bench {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {

class Session : public std::enable_shared_from_this<Session> {
public:
    explicit Session(tcp::socket socket) : _socket(std::move(socket)) {}

    void Read() {
        _request = {};
        http::async_read(_socket, _buffer, _request,
                         [self = shared_from_this()](boost::system::error_code ec, size_t) {
                             if (!ec) self->Answer();
                         });
    }

private:
    void Answer() {
        _response = {};
        _response.result(http::status::ok);
        _response.version(11);
        _response.set(http::field::content_type, "application/json;charset=utf-8");
        _response.keep_alive(_request.keep_alive());
        _response.body() = "{\"current_time\":1799000000}";
        _response.prepare_payload();
        http::async_write(_socket, _response,
                          [self = shared_from_this()](boost::system::error_code ec, size_t) {
                              if (!ec && self->_response.keep_alive()) self->Read();
                          });
    }

    tcp::socket _socket;
    boost::beast::flat_buffer _buffer;
    http::request<http::string_body> _request;
    http::response<http::string_body> _response;
};

}  // namespace

struct BareBeastServer::State {
    asio::io_context Io;
    tcp::acceptor Acceptor{Io};

    void Accept() {
        Acceptor.async_accept(asio::make_strand(Io),
                              [this](boost::system::error_code ec, tcp::socket socket) {
                                  if (ec) return;
                                  socket.set_option(tcp::no_delay(true));
                                  std::make_shared<Session>(std::move(socket))->Read();
                                  Accept();
                              });
    }
};

BareBeastServer::BareBeastServer(int ioThreads) : _state(std::make_unique<State>()) {
    const tcp::endpoint at(asio::ip::make_address("127.0.0.1"), 0);
    _state->Acceptor.open(at.protocol());
    _state->Acceptor.set_option(asio::socket_base::reuse_address(true));
    _state->Acceptor.bind(at);
    _state->Acceptor.listen(asio::socket_base::max_listen_connections);
    _port = _state->Acceptor.local_endpoint().port();
    _state->Accept();
    for (int i = 0; i < ioThreads; ++i) _threads.emplace_back([s = _state.get()] { s->Io.run(); });
}

BareBeastServer::~BareBeastServer() {
    _state->Io.stop();
    for (auto& t : _threads) t.join();
}

}  // namespace bench
