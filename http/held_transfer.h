#pragma once
// One transfer of HttpMgr's pool held for as long as its owner lives: a routine stopped
// half-way gives its transfer back, and nothing is touched once the manager is gone.

#include <cstdint>
#include <utility>

#include "engine/net/http_client.h"
#include "http/http_mgr.h"

namespace http {

class HeldTransfer {
public:
    explicit HeldTransfer(engine::HttpRequest request) {
        if (HttpMgr::IsValidate()) _id = HttpMgr::GetInstance()->Client().Start(std::move(request));
    }
    ~HeldTransfer() {
        if (_id != 0 && HttpMgr::IsValidate()) HttpMgr::GetInstance()->Client().Release(_id);
    }
    HeldTransfer(const HeldTransfer&) = delete;
    HeldTransfer& operator=(const HeldTransfer&) = delete;

    // The answer once the transfer is over; nullptr while it runs or when it never started.
    const engine::HttpResponse* Done() const {
        const engine::HttpResponse* r = Find();
        return r != nullptr && r->Done ? r : nullptr;
    }
    bool Running() const {
        const engine::HttpResponse* r = Find();
        return r != nullptr && !r->Done;
    }

private:
    const engine::HttpResponse* Find() const {
        if (_id == 0 || !HttpMgr::IsValidate()) return nullptr;
        return HttpMgr::GetInstance()->Client().Find(_id);
    }
    std::uint32_t _id = 0;
};

}  // namespace http
