#pragma once
// Texts about a count that read differently for one: a table's value may hold the form for one
// and the form for any other count, split by "|" ("Sign in {0} time|Sign in {0} times"); a value
// without "|" serves every count (languages without plural forms need nothing more).

#include <string>
#include <string_view>

namespace localize {

class CountText {
public:
    static constexpr char kFormSeparator = '|';

    // The form of text for n, with "{0}" replaced by n.
    static std::string Format(std::string_view text, long long n);
};

}  // namespace localize
