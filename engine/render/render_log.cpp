/*
 * Passes the drawing layer's messages on to the engine console, unchanged.
 */
#include "engine/render/render_log.h"

#include "engine/core/console.h"

namespace engine {

void RenderLogError(const std::string& message) { Console::Error(message); }

void RenderLogWarning(const std::string& message) { Console::Warning(message); }

}  // namespace engine
