#include "engine/render/render_log.h"

#include <cstdio>

namespace engine {

void RenderLogError(const std::string& message) { std::fprintf(stderr, "[render] error: %s\n", message.c_str()); }

void RenderLogWarning(const std::string& message) { std::fprintf(stderr, "[render] warning: %s\n", message.c_str()); }

}  // namespace engine
