#pragma once
// What a rule answers: the text to send, or a refusal with its code and the reason for the log.

#include <functional>
#include <string>

#include "engine/core/json_record.h"
#include "protocol/net_code.h"

namespace server {

struct RuleAnswer {
    int Code = 0;
    std::string Body;
    std::string Why;  // for the log on a refusal
    // A success is written out by this after the transaction has ended, so the writing does
    // not hold the database for other players.
    std::function<std::string()> Write;
    // Run once the change has been committed (never when it was not).
    std::function<void()> AfterCommit;
    std::string Text() { return Write ? Write() : Body; }
};

// A refusal: {"code":…,"message":…}; with a code other than 0 the rule has changed nothing.
RuleAnswer Refuse(int code, std::string message);
RuleAnswer StorageFailure();

// A success carrying the answer record, written once the transaction is over.
template <class Rsp>
RuleAnswer Ok(Rsp& rsp) {
    rsp.code = protocol::NetCode::Ok;
    rsp.message = "ok";
    RuleAnswer a;
    a.Write = [r = std::move(rsp)] { return engine::json::ToJson(r); };
    return a;
}

}  // namespace server
