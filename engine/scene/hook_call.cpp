/*
 * Turns an exception caught by CallHook into one console error naming the hook, the object if its
 * component still exists, and the exception text.
 */
#include "engine/scene/hook_call.h"

#include <string>

#include "engine/core/console.h"

namespace engine {

void detail::ReportHookThrow(const char* hook, const std::string* object, const char* what) {
    std::string line = std::string("Scene: ") + hook + " of a component on ";
    line += object ? "\"" + *object + "\"" : std::string("a destroyed object");
    Console::Error(line + " threw: " + what);
}

}  // namespace engine
