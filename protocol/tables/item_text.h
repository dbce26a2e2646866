#pragma once
// Numbers and "<id>#<count>" pairs written as text in the design tables (pool elements,
// item lists, upgrade costs, next forms, global values). One reader for the client, the
// server and the tools, so they all agree on what a row says.

#include <charconv>
#include <string_view>
#include <system_error>

namespace protocol {

// How closely a text must keep to the written form.
enum class TextForm {
    // Exactly what the tables hold: an optional '-' and digits, and for a pair exactly one '#'.
    Exact,
    // What the game still reads from a hand-edited table: spaces around each number and a
    // leading '+' are allowed, and anything after a second '#' is ignored.
    Loose,
};

class ItemText {
public:
    // False, with value left alone, for anything but a whole number of T's range (never a
    // partial number).
    template <class T>
    static bool ParseNumber(std::string_view text, T& value, TextForm form = TextForm::Exact) {
        const char* first = text.data();
        const char* last = first + text.size();
        if (form == TextForm::Loose) {
            while (first < last && *first == ' ') ++first;
            while (last > first && last[-1] == ' ') --last;
            // "+-3" is no number; only one sign is taken.
            if (first < last && *first == '+' && (last - first == 1 || first[1] != '-')) ++first;
        }
        if (first == last) return false;
        T parsed{};
        auto [ptr, ec] = std::from_chars(first, last, parsed);
        if (ec != std::errc() || ptr != last) return false;
        value = parsed;
        return true;
    }

    // "<id>#<count>" into id and count; false, with both left alone, when the text is not of
    // that shape or either number does not read.
    static bool ParseIdCount(std::string_view text, int& id, int& count, TextForm form = TextForm::Exact) {
        const size_t hash = text.find('#');
        if (hash == std::string_view::npos) return false;
        std::string_view countText = text.substr(hash + 1);
        if (form == TextForm::Loose) countText = countText.substr(0, countText.find('#'));
        int parsedId = 0;
        int parsedCount = 0;
        if (!ParseNumber(text.substr(0, hash), parsedId, form) ||
            !ParseNumber(countText, parsedCount, form)) {
            return false;
        }
        id = parsedId;
        count = parsedCount;
        return true;
    }
};

}  // namespace protocol
