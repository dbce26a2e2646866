/*
 * Maps language names to table keys and back through one constant table, searched from the top.
 * Row order matters, because several names may share a key and the way back returns the first of
 * them. Name to key needs the exact letter case; the way back ignores it for ASCII letters.
 */
#include "localize/text_utils.h"

#include <array>
#include <utility>

namespace localize {

namespace {

using LanguageKey = std::pair<std::string_view, std::string_view>;

// Languages with a key of their own; the first language of a key is its canonical name.
constexpr std::array<LanguageKey, 16> kKeys{{
    {"Chinese", "cn"},
    {"ChineseSimplified", "cn"},
    {"ChineseTraditional", "cn-tr"},
    {"English", "en"},
    {"Arabic", "ar"},
    {"Spanish", "es"},
    {"Catalan", "es"},
    {"Dutch", "du"},
    {"French", "fr"},
    {"German", "de"},
    {"Italian", "it"},
    {"Japanese", "jp"},
    {"Korean", "ko"},
    {"Portuguese", "pt"},
    {"Russian", "ru"},
    {"Thai", "th"},
}};
constexpr std::string_view kDefaultKey = "en";

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

}  // namespace

std::string TextUtils::SystemLanguageToKey(std::string_view language) {
    // An exact match: "French" gives "fr", but "french" matches no row and gets the default key.
    for (const auto& [name, key] : kKeys) {
        if (name == language) return std::string(key);
    }
    return std::string(kDefaultKey);
}

std::string TextUtils::TextFileName(std::string_view language) {
    return Lower("text_" + SystemLanguageToKey(language));
}

std::string TextUtils::LanguageFromName(std::string_view nameOrKey) {
    const std::string wanted = Lower(nameOrKey);
    for (const auto& [name, key] : kKeys) {
        if (Lower(name) == wanted) return std::string(name);
    }
    // Keys are compared with the lowered input, so they must be lower case in the table. "ES"
    // gives "Spanish", the row above "Catalan".
    for (const auto& [name, key] : kKeys) {
        if (key == wanted) return std::string(name);
    }
    return "";
}

}  // namespace localize
