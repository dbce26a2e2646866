// The game's own text tables: valid, with the same ids in every language, and holding every
// id that the code, the tables and the window layouts name.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/json_record.h"
#include "localize/text_section.h"

namespace {

namespace fs = std::filesystem;

// Set by the build, so the scan works on the source tree whatever the working directory is.
const fs::path kSource = MT_TEST_SOURCE_DIR;
// A further language goes in here and also needs its own comparison in EveryLanguageHasTheSameIds,
// which names its two tables directly.
const char* const kLanguages[] = {"text_cn", "text_en"};

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string, not
// an error.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Collects the ids of one table and checks it on the way. The checks do not stop the test, so one
// run lists every duplicate and empty text; a table that cannot be parsed gives an empty set.
std::set<std::string> TableIds(const std::string& name) {
    auto section =
        localize::TextSection::FromJson(ReadAll(kSource / "content" / "Localize" / (name + ".json")));
    EXPECT_NE(section, nullptr) << name << " is not valid JSON";
    std::set<std::string> ids;
    if (!section || !section->Entries()) return ids;
    for (const auto& e : *section->Entries()) {
        EXPECT_TRUE(ids.insert(e.Id).second) << name << ": " << e.Id << " twice";
        EXPECT_FALSE(e.Value.empty()) << name << ": " << e.Id << " has no text";
    }
    return ids;
}

// Where each id is named: "file: id".
std::map<std::string, std::string> NamedIds() {
    // The key is the id and the value a file name. If several files name an id, the last one
    // visited stays, which is enough for a failure message.
    std::map<std::string, std::string> named;
    // Literal lookups in code: GetTextById("10501"), LocalizeMgr::Text("10501"), and text id
    // constants spelled kText... = "10501".
    const std::regex code(R"re((?:GetTextById|Text)\(\s*"(\d+)"\s*\)|kText\w*\s*=\s*"(\d+)")re");
    for (const char* top :
         {"engine", "framework", "asset", "http", "audio", "localize", "ui", "game", "protocol"}) {
        // Iterating over a folder that does not exist would throw.
        if (!fs::exists(kSource / top)) continue;
        for (const auto& f : fs::recursive_directory_iterator(kSource / top)) {
            const std::string ext = f.path().extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            const std::string text = ReadAll(f.path());
            // A match fills group 1 for a call or group 2 for a constant, never both. The iterator
            // points into `text`, which is why that is a named variable.
            for (std::sregex_iterator it(text.begin(), text.end(), code), end; it != end; ++it)
                named[(*it)[1].matched ? (*it)[1].str() : (*it)[2].str()] = f.path().filename().string();
        }
    }
    // Table columns that hold text ids, and the layouts' localized labels.
    const std::regex column(R"re("(?:LcKey|ChapterName|Name|LcTextId)"\s*:\s*"?(\d+)"?)re");
    // JSON files count only when they lie directly in a Cfgs folder, prefabs anywhere under
    // content.
    for (const auto& f : fs::recursive_directory_iterator(kSource / "content")) {
        const bool table = f.path().extension() == ".json" && f.path().parent_path().filename() == "Cfgs";
        if (!table && f.path().extension() != ".prefab") continue;
        const std::string text = ReadAll(f.path());
        for (std::sregex_iterator it(text.begin(), text.end(), column), end; it != end; ++it)
            named[(*it)[1].str()] = f.path().filename().string();
    }
    return named;
}

TEST(TextTablesTest, EveryLanguageHasTheSameIds) {
    const std::set<std::string> cn = TableIds("text_cn");
    const std::set<std::string> en = TableIds("text_en");
    // Checked in both directions, as one loop alone would miss ids that only the other table has.
    for (const std::string& id : cn) EXPECT_TRUE(en.contains(id)) << id << " missing from text_en";
    for (const std::string& id : en) EXPECT_TRUE(cn.contains(id)) << id << " missing from text_cn";
}

TEST(TextTablesTest, EveryNamedIdHasATextInEveryLanguage) {
    const std::map<std::string, std::string> named = NamedIds();
    // Guards the loop below, which would pass without checking anything if the scan found no ids.
    EXPECT_TRUE(named.contains("12001")) << "the task table's ids are found";
    EXPECT_TRUE(named.contains("20001")) << "the chapter table's ids are found";
    for (const char* language : kLanguages) {
        const std::set<std::string> ids = TableIds(language);
        for (const auto& [id, where] : named)
            EXPECT_TRUE(ids.contains(id)) << language << " lacks " << id << " (" << where << ")";
    }
}

}  // namespace
