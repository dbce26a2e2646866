#pragma once
// A packaged file delivered as raw bytes: text resources always arrive in this form.

#include <string>
#include <string_view>

namespace fw {

class BinaryObject {
public:
    // The file's bytes (not necessarily text).
    std::string m_data;
    // The packaged file it was read from, so a caller can tell kinds apart by extension.
    std::string FilePath;

    std::string_view Text() const { return m_data; }
    void Release() {
        m_data = std::string();
        FilePath.clear();
    }
};

}  // namespace fw
