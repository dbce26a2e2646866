/*
 * Expands placeholders in a single left-to-right pass, appending to a fresh string. Doubled braces
 * are tested before placeholders, so "{{0}}" comes out as "{0}", and inserted argument text is
 * never scanned again.
 */
#include "framework/base/composite_format.h"

namespace fw {

std::string CompositeFormat::FormatTexts(std::string_view format, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(format.size() + 16 * args.size());
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c == '{' && i + 1 < format.size() && format[i + 1] == '{') {
            out.push_back('{');
            ++i;
            continue;
        }
        if (c == '}' && i + 1 < format.size() && format[i + 1] == '}') {
            out.push_back('}');
            ++i;
            continue;
        }
        if (c == '{') {
            size_t close = format.find('}', i + 1);
            if (close != std::string_view::npos) {
                std::string_view inner = format.substr(i + 1, close - i - 1);
                // "{0}" or "{0:...}" / "{0,5}": the index is what counts here.
                size_t digits = 0;
                size_t index = 0;
                // At most six digits are read, so index cannot overflow; a seventh digit fails the
                // tail test. With one argument, "{0:X2}" inserts args[0] without applying the
                // format, while "{1}" is refused.
                while (digits < inner.size() && inner[digits] >= '0' && inner[digits] <= '9' && digits < 6) {
                    index = index * 10 + static_cast<size_t>(inner[digits] - '0');
                    ++digits;
                }
                bool tailOk = digits == inner.size() || inner[digits] == ':' || inner[digits] == ',';
                if (digits > 0 && tailOk && index < args.size()) {
                    out += args[index];
                    i = close;
                    continue;
                }
            }
        }
        // A refused placeholder loses only its brace here; its remaining characters go through the
        // loop as ordinary text.
        out.push_back(c);
    }
    return out;
}

}  // namespace fw
