#pragma once
// Composite formatting of log and error texts: "{0}", "{1}", ... are replaced by the
// arguments written through operator<<; "{{" and "}}" stand for single braces. A malformed
// or out-of-range placeholder is copied through as it stands, never thrown.

#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace fw {

class CompositeFormat {
public:
    template <class... Args>
    static std::string Format(std::string_view format, const Args&... args) {
        std::vector<std::string> texts;
        texts.reserve(sizeof...(Args));
        (texts.push_back(ToText(args)), ...);
        return FormatTexts(format, texts);
    }

    static std::string FormatTexts(std::string_view format, const std::vector<std::string>& args);

    template <class A>
    static std::string ToText(const A& value) {
        if constexpr (std::is_same_v<A, bool>) {
            return value ? "True" : "False";
        } else {
            std::ostringstream out;
            out << value;
            return out.str();
        }
    }
};

}  // namespace fw
