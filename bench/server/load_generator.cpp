#include "load_generator.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <memory>
#include <sstream>
#include <thread>

namespace bench {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

bool PinThisThread(const std::string& cpus) {
    if (cpus.empty()) return false;
    cpu_set_t set;
    CPU_ZERO(&set);
    std::istringstream in(cpus);
    std::string item;
    while (std::getline(in, item, ',')) {
        if (!item.empty()) CPU_SET(std::stoi(item), &set);
    }
    return pthread_setaffinity_np(pthread_self(), sizeof set, &set) == 0;
}

namespace {

struct Shared {
    const LoadOptions& Options;
    const MakeLoadRequest& Make;
    std::atomic<bool> Stop{false};
    std::atomic<int64_t> Errors{0};
};

class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(asio::io_context& io, Shared& shared, int index)
        : _socket(io), _shared(shared), _index(index) {
        Latencies.reserve(1 << 16);
    }

    asio::io_context& Context() { return static_cast<asio::io_context&>(_socket.get_executor().context()); }

    void Start(const tcp::endpoint& to) {
        _socket.async_connect(to, [self = shared_from_this()](boost::system::error_code ec) {
            if (ec) {
                ++self->_shared.Errors;
                return;
            }
            self->_socket.set_option(tcp::no_delay(true));
            self->Send();
        });
    }

    std::vector<double> Latencies;

private:
    void Send() {
        if (_shared.Stop) return;
        LoadRequest r;
        _shared.Make(_index, _n++, r);
        _request = {};
        _request.method(r.Get ? http::verb::get : http::verb::post);
        _request.target(r.Target);
        _request.version(11);
        _request.set(http::field::host, "127.0.0.1");
        for (auto& [name, value] : r.Headers) _request.set(name, value);
        if (!r.Get) _request.set(http::field::content_type, "application/json;charset=utf-8");
        _request.body() = std::move(r.Body);
        _request.prepare_payload();
        _sentAt = Clock::now();
        http::async_write(_socket, _request,
                          [self = shared_from_this()](boost::system::error_code ec, size_t) {
                              if (ec) return self->Failed();
                              self->Read();
                          });
    }

    void Read() {
        _response = {};
        http::async_read(_socket, _buffer, _response,
                         [self = shared_from_this()](boost::system::error_code ec, size_t) {
                             if (ec) return self->Failed();
                             self->Answered();
                         });
    }

    void Answered() {
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - _sentAt).count();
        const std::string& body = _response.body();
        const bool ok = _response.result_int() == 200 &&
                        (!_shared.Options.ExpectCode0 || body.rfind("{\"code\":0,", 0) == 0);
        if (_shared.Stop) return;
        if (ok) {
            Latencies.push_back(ms);
        } else {
            ++_shared.Errors;
        }
        if (!_response.keep_alive()) {
            // The server ends a connection after its most requests: open the next one.
            boost::system::error_code ignored;
            const auto to = _socket.remote_endpoint(ignored);
            _socket.close(ignored);
            _buffer.clear();
            if (!ignored) Start(to);
            return;
        }
        Send();
    }

    void Failed() {
        if (!_shared.Stop) ++_shared.Errors;
    }

    asio::basic_stream_socket<tcp, asio::io_context::executor_type> _socket;
    Shared& _shared;
    int _index;
    uint64_t _n = 0;
    boost::beast::flat_buffer _buffer;
    http::request<http::string_body> _request;
    http::response<http::string_body> _response;
    Clock::time_point _sentAt;
};

}  // namespace

LoadResult RunLoadGenerator(const LoadOptions& options, const MakeLoadRequest& make) {
    Shared shared{options, make};
    // Each thread runs a context of its own with its share of the connections, so the threads
    // never hand work to each other and the generator costs as little as it can per request.
    const int threadCount = std::max(1, options.Threads);
    std::vector<std::unique_ptr<asio::io_context>> ios;
    for (int t = 0; t < threadCount; ++t) ios.push_back(std::make_unique<asio::io_context>(1));
    const tcp::endpoint to(asio::ip::make_address("127.0.0.1"), static_cast<uint16_t>(options.Port));
    std::vector<std::shared_ptr<Connection>> connections;
    for (int i = 0; i < options.Connections; ++i)
        connections.push_back(
            std::make_shared<Connection>(*ios[static_cast<size_t>(i % threadCount)], shared, i));
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> work;
    for (auto& io : ios) work.push_back(asio::make_work_guard(*io));
    std::vector<std::thread> threads;
    std::vector<double> cpu(ios.size(), 0.0);
    for (size_t t = 0; t < ios.size(); ++t) {
        threads.emplace_back([&options, &cpu, t, context = ios[t].get()] {
            PinThisThread(options.Cpus);
            context->run();
            rusage used{};
            getrusage(RUSAGE_THREAD, &used);
            cpu[t] = static_cast<double>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
                     static_cast<double>(used.ru_utime.tv_usec + used.ru_stime.tv_usec) * 1e-6;
        });
    }
    const auto start = Clock::now();
    for (auto& c : connections) asio::post(c->Context(), [c, to] { c->Start(to); });
    std::this_thread::sleep_for(std::chrono::duration<double>(options.Seconds));
    shared.Stop = true;
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    // The requests still out are not waited for: their handlers go with the contexts.
    work.clear();
    for (auto& io : ios) io->stop();
    for (auto& t : threads) t.join();

    LoadResult out;
    for (double c : cpu) out.CpuSeconds += c;
    std::vector<double> all;
    for (const auto& c : connections) all.insert(all.end(), c->Latencies.begin(), c->Latencies.end());
    out.Errors = shared.Errors;
    out.Answered = static_cast<int64_t>(all.size());
    if (all.empty()) return out;
    std::sort(all.begin(), all.end());
    out.Rps = static_cast<double>(all.size()) / elapsed;
    out.P50 = all[all.size() / 2];
    out.P99 = all[std::min(all.size() - 1, all.size() * 99 / 100)];
    return out;
}

}  // namespace bench
