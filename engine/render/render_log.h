#pragma once
// Error and warning lines of the drawing layer, through the engine console.

#include <string>

namespace engine {

void RenderLogError(const std::string& message);
void RenderLogWarning(const std::string& message);

}  // namespace engine
