/*
 * Writes integers as text at the end of a caller's buffer. AppendInt produces digits lowest first,
 * pads them, then has Reverse turn just that stretch around, leaving earlier text alone.
 */
#include "framework/base/string_builder_operator.h"

#include <algorithm>
#include <string>

#include "framework/base/lum_log.h"

namespace fw {

void StringBuilderOperator::AppendInt(std::string& buffer, int number, int digitCount) {
    // Unsigned so that the most negative int negates without overflow.
    unsigned int value = static_cast<unsigned int>(number);
    if (number < 0) {
        buffer.push_back('-');
        value = 0u - value;
    }
    // Taken after the sign so the minus stays in front: -7 at three digits is written as "-700",
    // then reversed from here to "-007".
    const int first = static_cast<int>(buffer.size());
    int written = 0;
    // Runs at least once, so zero still gives a digit.
    do {
        buffer.push_back(static_cast<char>('0' + value % 10));
        value /= 10;
        ++written;
    } while (value != 0);
    while (written < digitCount) {
        buffer.push_back(_padding);
        ++written;
    }
    Reverse(buffer, first, static_cast<int>(buffer.size()) - 1);
}

void StringBuilderOperator::Reverse(std::string& buffer, int firstIndex, int lastIndex) {
    const int size = static_cast<int>(buffer.size());
    // Tested before the negative check, so an empty buffer returns silently whatever the indices.
    if (size == 0 || firstIndex >= size || lastIndex >= size) return;
    if (firstIndex < 0 || lastIndex < 0) {
        // No index below 0 exists: a caller's fault, reported with what the buffer held.
        LumLog::LogE("StringBuilderOperator Reverse Exception index " +
                     std::to_string(std::min(firstIndex, lastIndex)) + " is out of range");
        const std::string content = buffer;  // the logger may build its line in this same buffer
        LumLog::LogE(content);
        return;
    }
    while (firstIndex < lastIndex) {
        char c = buffer[static_cast<size_t>(firstIndex)];
        buffer[static_cast<size_t>(firstIndex)] = buffer[static_cast<size_t>(lastIndex)];
        buffer[static_cast<size_t>(lastIndex)] = c;
        ++firstIndex;
        --lastIndex;
    }
}

// Text stays in the buffer between calls, so each user must clear it before building, and must not
// hold its content across another user's turn.
std::string& StringBuilderOperator::StringBuilderCached() {
    static std::string cached = [] {
        std::string s;
        s.reserve(256);
        return s;
    }();
    return cached;
}

}  // namespace fw
