#pragma once
// Integer writing straight into a text buffer, digit by digit, with no temporary string:
// the logger's time prefix is built this way on every line.

#include <string>

namespace fw {

class StringBuilderOperator {
public:
    static constexpr char _decimalSeparator = '.';
    static constexpr char _groupSeparator = ',';
    static constexpr char _padding = '0';

    // Appends number zero-padded on the left to digitCount digits; a minus sign comes first.
    static void AppendInt(std::string& buffer, int number, int digitCount);
    // Reverses buffer[firstIndex..lastIndex] in place. An index at or past the end changes
    // nothing; a negative one changes nothing either and is reported with the buffer.
    static void Reverse(std::string& buffer, int firstIndex, int lastIndex);

    // A shared buffer for callers that format often.
    static std::string& StringBuilderCached();
};

}  // namespace fw
