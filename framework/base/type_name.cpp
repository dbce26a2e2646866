/*
 * Demangles through the C++ ABI library, falling back to the raw name on failure; the allocated
 * result is copied, then freed.
 */
#include "framework/base/type_name.h"

#include <cxxabi.h>

#include <cstdlib>

namespace fw {

std::string TypeName(const std::type_info& type) {
    int status = 0;
    char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    if (status != 0 || readable == nullptr) return type.name();
    std::string name(readable);
    std::free(readable);
    return name;
}

}  // namespace fw
