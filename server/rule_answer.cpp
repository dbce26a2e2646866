/*
 * Builds refusals: the code and message become the JSON body for the client, and the message is
 * kept in Why for the log.
 */
#include "server/rule_answer.h"

#include "protocol/net_rsp.h"

namespace server {

RuleAnswer Refuse(int code, std::string message) {
    protocol::NetRsp rsp;
    rsp.code = code;
    rsp.message = message;
    RuleAnswer a;
    a.Code = code;
    a.Body = engine::json::ToJson(rsp);
    a.Why = std::move(message);
    return a;
}

RuleAnswer StorageFailure() { return Refuse(protocol::NetCode::ServerError, "storage failure"); }

}  // namespace server
