/*
 * Exercises FileUtil against real files: joining and splitting paths, digests, reading, writing,
 * copying, deleting and the packaged streaming folder. The fixture gives a test its own scratch
 * folder and records calls of the failure hook, so a test can check the return value, the log
 * lines and the hook together. The hook, the log threshold and the engine paths are process-wide,
 * so they are put back after use. The pure path tests need no fixture.
 */
#include "framework/res/file_util.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/console.h"
#include "engine/core/paths.h"
#include "framework/base/lum_log.h"

namespace {

namespace fs = std::filesystem;
using fw::EFileOperation;
using fw::FileUtil;

// Reads with a plain stream instead of FileUtil, so that a write is not checked by the code under
// test. Binary mode keeps line ends as they are.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
}

// Directory iteration has no defined order, so the result can be compared directly only for
// folders with at most one entry, as the callers here do.
std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    return names;
}

// A scratch folder, errors visible, and every failure hook call recorded.
class FileUtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep test runs going on at the same time out of each
        // other's folders.
        _dir = fs::temp_directory_path() /
               ("mt_fileutil_" + std::to_string(::getpid()) + "_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was cut short may have left a folder with the same name, as process ids are
        // reused.
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        fw::LumLog::LogLevel = fw::LumLog::Type::Error;
        FileUtil::OnOperateFileFail = [this](const std::string& path, EFileOperation op) {
            _fails.emplace_back(path, op);
        };
    }
    void TearDown() override {
        // The recording hook captures this. It is replaced before the fixture goes away, or a
        // later failure would call into a dead object.
        FileUtil::OnOperateFileFail = [](const std::string&, EFileOperation) {};
        fw::LumLog::DestroyInstance();
        fw::LumLog::LogLevel = fw::LumLog::Type::None;
        fs::remove_all(_dir);
    }
    std::string P(const std::string& name) const { return (_dir / name).string(); }

    fs::path _dir;
    // Failed operations in the order they were reported; tests also use its size to show that
    // retries do not multiply the reports.
    std::vector<std::pair<std::string, EFileOperation>> _fails;
};

// At the seam exactly one slash remains: "a/" and "/b" give "a/b". An empty left part adds none
// and "/b" loses its own, while an empty right part still leaves "a/".
TEST(FileUtilPaths, CombineAndSplit) {
    const std::pair<std::pair<const char*, const char*>, const char*> combine[] = {
        {{"a", "/b"}, "a/b"}, {{"a/", "b"}, "a/b"}, {{"a/", "/b"}, "a/b"},
        {{"", "/b"}, "b"},    {{"a", ""}, "a/"},
    };
    for (const auto& [in, out] : combine) EXPECT_EQ(FileUtil::CombinePath(in.first, in.second), out);
    EXPECT_EQ(FileUtil::CombinePaths({"cache", "GameData", "/bag.bytes"}), "cache/GameData/bag.bytes");
    // A single part is treated as if an empty one followed, so it ends in a slash.
    EXPECT_EQ(FileUtil::CombinePaths({"cache"}), "cache/");
    EXPECT_EQ(FileUtil::CombinePaths(std::vector<std::string>{}), "");

    // A slash at the very start does not count as a separator, so "/icon.png" comes back whole,
    // while "a/" has nothing after its slash and gives an empty name.
    const std::pair<const char*, const char*> fullName[] = {
        {"a/b/icon.png", "icon.png"}, {"icon.png", "icon.png"}, {"/icon.png", "/icon.png"}, {"a/", ""}};
    for (const auto& [in, out] : fullName) EXPECT_EQ(FileUtil::GetFullName(in), out) << in;

    // Just the last dot counts, so "a.b.c" becomes "a.b". A dot in first place begins a name, not
    // an extension.
    const std::pair<const char*, const char*> erase[] = {
        {"a/b.c", "a/b"}, {"icon", "icon"}, {".hidden", ".hidden"}, {"a.b.c", "a.b"}};
    for (const auto& [in, out] : erase) EXPECT_EQ(FileUtil::EraseExtension(in), out) << in;

    // The result keeps its dot. A name that has no extension, or ends in its dot, gives an empty
    // string; nullopt is kept for an empty input.
    const std::pair<const char*, const char*> ext[] = {
        {"icon.png", ".png"}, {".hidden", ""}, {"name.", ""}, {"plain", ""}, {"a.tar.gz", ".gz"}};
    for (const auto& [in, out] : ext)
        EXPECT_EQ(FileUtil::GetExtension(in), std::optional<std::string>(out)) << in;
    EXPECT_EQ(FileUtil::GetExtension(""), std::nullopt);
}

TEST(FileUtilPaths, Md5IsUpperCaseHex) {
    // The comparison is case-sensitive, so lower-case digits would fail here.
    EXPECT_EQ(FileUtil::GetMd5(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(FileUtil::GetMd5("abc"), "900150983CD24FB0D6963F7D28E17F72");
}

TEST_F(FileUtilTest, CacheFoldersFollowTheHostCacheDirectory) {
    engine::Paths::SetCacheDir(P("cache"));
    EXPECT_EQ(FileUtil::GetCachePath(), P("cache"));
    EXPECT_EQ(FileUtil::GetIFSExtractPath(), P("cache") + "/IFS");
    // The cache folder is process-wide and would otherwise still point into the scratch folder
    // after it is deleted.
    engine::Paths::SetCacheDir("");
}

TEST_F(FileUtilTest, WriteReplacesAndReadsBack) {
    // The last argument allows missing folders to be created. GameData exists after the first
    // write, so the second can pass false. Its 3 bytes replace 13, which would show any old tail
    // left behind.
    ASSERT_TRUE(FileUtil::WriteFile(P("GameData/bag.bytes"), std::string("first version"), true));
    ASSERT_TRUE(FileUtil::WriteFile(P("GameData/bag.bytes"), fw::Bytes{'s', 'e', 'c'}, false));
    EXPECT_EQ(FileUtil::ReadFile(P("GameData/bag.bytes")), (fw::Bytes{'s', 'e', 'c'}));
    EXPECT_EQ(FileUtil::ReadFileText(P("GameData/bag.bytes")), "sec");
    EXPECT_EQ(Names(_dir / "GameData"), (std::vector<std::string>{"bag.bytes"}));  // no temporary left
    EXPECT_TRUE(_fails.empty());
}

TEST_F(FileUtilTest, RangeWriteOverwritesTheStartWithoutTruncating) {
    std::ofstream(P("index.bytes")) << "0123456789";
    // Offset 1 and count 2 select 'a' and 'b' from the data, not a place in the file. They land at
    // the file's start over "01", and the other eight characters stay.
    ASSERT_TRUE(FileUtil::WriteFile(P("index.bytes"), fw::Bytes{'x', 'a', 'b', 'y'}, 1, 2));
    EXPECT_EQ(ReadText(P("index.bytes")), "ab23456789");

    ASSERT_TRUE(FileUtil::WriteFile(P("new.bytes"), fw::Bytes{'q'}, 0, 1));  // created when missing
    EXPECT_EQ(ReadText(P("new.bytes")), "q");

    // Five bytes are asked of a one-byte buffer. The call is refused before the file is touched,
    // and it is the one failure recorded in this test.
    EXPECT_FALSE(FileUtil::WriteFile(P("index.bytes"), fw::Bytes{'x'}, 0, 5));  // range outside the data
    EXPECT_EQ(ReadText(P("index.bytes")), "ab23456789");
    ASSERT_EQ(_fails.size(), 1u);
    EXPECT_EQ(_fails[0].second, EFileOperation::WriteFile);
}

TEST_F(FileUtilTest, WriteThatCannotCreateItsDirectoryFailsCleanly) {
    // A regular file named blocker makes it impossible to create blocker/sub. The second write
    // fails for another reason: its folder is missing and the flag forbids creating it.
    std::ofstream(P("blocker")) << "a file where a folder should be";
    engine::ConsoleCapture console;
    EXPECT_FALSE(FileUtil::WriteFile(P("blocker/sub/data.bytes"), std::string("payload"), true));
    EXPECT_FALSE(FileUtil::WriteFile(P("missing/data.bytes"), std::string("payload"), false));

    ASSERT_EQ(_fails.size(), 2u);
    EXPECT_EQ(_fails[0], std::make_pair(P("blocker/sub/data.bytes"), EFileOperation::WriteFile));
    EXPECT_EQ(_fails[1], std::make_pair(P("missing/data.bytes"), EFileOperation::WriteFile));
    EXPECT_TRUE(console.Contains("Write File " + P("blocker/sub/data.bytes") + " Error! Exception = "));
    // Neither failed write leaves a folder or a partial file behind.
    EXPECT_EQ(Names(_dir), (std::vector<std::string>{"blocker"}));
    EXPECT_EQ(ReadText(P("blocker")), "a file where a folder should be");

    // Under the None threshold the failure only reaches the hook: no line at all, from the
    // replacement of the file (a folder stands in its place) included.
    fs::create_directories(_dir / "taken");
    console.Clear();
    fw::LumLog::LogLevel = fw::LumLog::Type::None;
    EXPECT_FALSE(FileUtil::WriteFile(P("taken"), std::string("payload")));
    EXPECT_TRUE(console.Lines().empty());
    // The two earlier failures are still in the list, so the silent one makes three.
    EXPECT_EQ(_fails.size(), 3u);
}

TEST_F(FileUtilTest, EmptyFileIsAFailedReadAfterThreeSilentAttempts) {
    std::ofstream(P("empty.cfg")).close();
    engine::ConsoleCapture console;
    EXPECT_EQ(FileUtil::ReadFile(P("empty.cfg")), std::nullopt);
    // The attempts on an empty file raise no exception and log nothing themselves, so the closing
    // summary is the single error line.
    ASSERT_EQ(console.Count(engine::ConsoleLevel::Error), 1);
    EXPECT_EQ(console.Lines()[0].Text, "Read File " + P("empty.cfg") + " Fail!, TryCount = 3");
    ASSERT_EQ(_fails.size(), 1u);
    EXPECT_EQ(_fails[0].second, EFileOperation::ReadFile);

    std::ofstream(P("bom.txt")) << "\xEF\xBB\xBF";  // a text file holding only its mark is empty too
    EXPECT_EQ(FileUtil::ReadFileText(P("bom.txt")), std::nullopt);
}

// A directory is no file: reading one is reading nothing, deleting one as a file leaves it.
TEST_F(FileUtilTest, MissingFileOrADirectoryReadsNothingSilently) {
    // Absent differs from empty: here there are no retries to report, no log line and no hook
    // call.
    fs::create_directories(_dir / "folder");
    engine::ConsoleCapture console;
    for (const std::string& path : {P("absent"), P("folder")}) {
        EXPECT_EQ(FileUtil::ReadFile(path), std::nullopt) << path;
        EXPECT_EQ(FileUtil::ReadFileText(path), std::nullopt) << path;
    }
    // True means that no file of that name is left, not that something was deleted.
    EXPECT_TRUE(FileUtil::DeleteFile(P("folder")));
    EXPECT_TRUE(fs::is_directory(_dir / "folder"));
    EXPECT_TRUE(console.Lines().empty());
    EXPECT_TRUE(_fails.empty());
}

TEST_F(FileUtilTest, UnreadablePathRetriesThreeTimesThenReports) {
    std::ofstream(P("name")) << "x";
    // An absent path would be silent. This one gets past the existence check and then fails when
    // it is opened, which is what makes the retries visible.
    const std::string spaced = P("name") + " ";  // exists only once trimmed
    engine::ConsoleCapture console;
    EXPECT_EQ(FileUtil::ReadFileText(spaced), std::nullopt);
    auto lines = console.Lines();
    ASSERT_EQ(lines.size(), 4u);
    // The exception lines count attempts from zero, so they carry 0, 1 and 2, while the summary
    // after them gives the total of 3. Searching backwards from position 0 tests for a prefix.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[static_cast<size_t>(i)].Text.rfind("Read File " + spaced + " Error! Exception = ", 0),
                  0u);
        EXPECT_NE(lines[static_cast<size_t>(i)].Text.find(", TryCount = " + std::to_string(i)),
                  std::string::npos);
    }
    EXPECT_EQ(lines[3].Text, "Read File " + spaced + " Fail!, TryCount = 3");
    // Three attempts make one failed operation, so the hook is called once.
    ASSERT_EQ(_fails.size(), 1u);
}

TEST_F(FileUtilTest, DirectoryAndDeleteOperations) {
    EXPECT_TRUE(FileUtil::CreateDirectory(P("a/b")));
    EXPECT_TRUE(FileUtil::CreateDirectory(P("a/b")));  // already there
    std::ofstream(P("a/b/f.txt")) << "f";
    std::ofstream(P("a/top.txt")) << "t";
    EXPECT_TRUE(FileUtil::IsDirectoryExist(P("a/b")));
    EXPECT_TRUE(FileUtil::IsFileExist(P("a/top.txt")));
    EXPECT_FALSE(FileUtil::IsFileExist(P("a/b")));

    // The copy folder does not exist yet; the call creates it on the way.
    FileUtil::CopyFile(P("a/top.txt"), P("copy/top.txt"), true);
    EXPECT_EQ(ReadText(P("copy/top.txt")), "t");

    // Removes nested folders as well as files but keeps the folder itself.
    EXPECT_TRUE(FileUtil::ClearDirectory(P("a")));
    EXPECT_TRUE(FileUtil::IsDirectoryExist(P("a")));
    EXPECT_TRUE(Names(_dir / "a").empty());
    // False, yet not reported as a failure: the list checked at the end holds just the
    // CreateDirectory entry.
    EXPECT_FALSE(FileUtil::ClearDirectory(P("nowhere")));

    EXPECT_TRUE(FileUtil::DeleteFile(P("copy/top.txt")));
    EXPECT_TRUE(FileUtil::DeleteFile(P("copy/top.txt")));  // absent is fine
    EXPECT_TRUE(FileUtil::DeleteDirectory(P("copy")));
    EXPECT_TRUE(FileUtil::DeleteDirectory(P("copy")));
    EXPECT_FALSE(fs::exists(P("copy")));

    // A file stands where the parent folder is needed, so sub cannot be created.
    std::ofstream(P("plain")) << "p";
    EXPECT_FALSE(FileUtil::CreateDirectory(P("plain/sub")));
    ASSERT_EQ(_fails.size(), 1u);
    EXPECT_EQ(_fails[0].second, EFileOperation::CreateDirectory);
}

TEST_F(FileUtilTest, StreamingFilesComeFromThePackagedFolder) {
    // Streaming files are looked up by name in StreamingAssets below the content folder, so that
    // folder has to be set first.
    engine::Paths::SetContentDir(_dir.string());
    fs::create_directories(_dir / "StreamingAssets");
    std::ofstream(_dir / "StreamingAssets" / "Version_Android") << "1.0.3\r\n17";
    EXPECT_TRUE(FileUtil::IsFileExistInStreamingAssets("Version_Android"));
    // The bytes come back unchanged, carriage return and line feed included.
    EXPECT_EQ(FileUtil::ReadFileInStreamingAssets("Version_Android"),
              (fw::Bytes{'1', '.', '0', '.', '3', '\r', '\n', '1', '7'}));
    EXPECT_EQ(FileUtil::ReadFileInStreamingAssets("absent"), std::nullopt);
    engine::Paths::SetContentDir("");
}

}  // namespace
