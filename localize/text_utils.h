#pragma once
// Language names (as the device reports them, e.g. "ChineseSimplified") and the keys of their
// text tables ("cn"); a table's file is "text_" followed by the key.

#include <string>
#include <string_view>

namespace localize {

class TextUtils {
public:
    // "cn" for Chinese and Simplified Chinese, "cn-tr" for Traditional Chinese, ... "en" for
    // any language without a table of its own.
    static std::string SystemLanguageToKey(std::string_view language);
    // The lower-case file name of a language's table: "text_cn".
    static std::string TextFileName(std::string_view language);
    // A language given as a name ("English", any letter case) or a table key ("en"): the
    // language's name, or "" when it is neither.
    static std::string LanguageFromName(std::string_view nameOrKey);
};

}  // namespace localize
