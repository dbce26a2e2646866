#include "framework/base/g_log.h"

namespace fw {

bool GLog::Initialize() {
    LogLevel = LumLog::Type::None;
    if (LumLog* log = LumLog::GetInstance()) log->SetConfig(LogLevel, std::string());
    return true;
}

void GLog::Application_LogMessageReceived(const std::string&, const std::string&, int) {}

}  // namespace fw
