#include "localize/count_text.h"

#include "framework/base/composite_format.h"

namespace localize {

std::string CountText::Format(std::string_view text, long long n) {
    const std::size_t split = text.find(kFormSeparator);
    std::string_view form = text;
    if (split != std::string_view::npos) form = n == 1 ? text.substr(0, split) : text.substr(split + 1);
    return fw::CompositeFormat::Format(form, n);
}

}  // namespace localize
