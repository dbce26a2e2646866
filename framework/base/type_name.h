#pragma once
// Readable type names for log lines ("game::BagSys", not the compiler's mangled form).

#include <string>
#include <typeinfo>

namespace fw {

std::string TypeName(const std::type_info& type);

}  // namespace fw
