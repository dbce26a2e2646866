/*
 * Checks file writing, reading and listing in a temporary directory that each test makes for
 * itself. Failures show as return values, and a console capture tells which of them are also
 * logged.
 */
#include "engine/core/file_io.h"

#include <gtest/gtest.h>

#include "engine/core/console.h"
#include "tests/engine/core/temp_dir.h"

namespace {

TEST(FileIo, AtomicWriteCreatesReplacesAndLeavesNoTemporaryFiles) {
    testutil::TempDir dir;
    std::string path = dir / "a/b/data.bytes";
    // The length is given because the text holds a zero byte, at which a plain literal would end
    // after x.
    std::string binary("x\0y\n\xff", 5);
    ASSERT_TRUE(engine::WriteFileAtomic(path, binary));
    EXPECT_EQ(engine::ReadFileBytes(path), binary);
    ASSERT_TRUE(engine::WriteFileAtomic(path, "second"));
    EXPECT_EQ(engine::ReadFileBytes(path), "second");
    ASSERT_TRUE(engine::WriteFileAtomic(path, ""));
    EXPECT_EQ(engine::ReadFileBytes(path), "");
    // One name after three writes shows that no temporary file stays beside the target.
    EXPECT_EQ(engine::ListFiles(dir / "a/b"), std::vector<std::string>{"data.bytes"});
}

TEST(FileIo, FailedWritesReportAndLeaveNothingBehind) {
    testutil::TempDir dir;
    ASSERT_TRUE(engine::WriteFileAtomic(dir / "file", "keep"));
    ASSERT_TRUE(engine::EnsureDir(dir / "target_is_a_dir"));
    engine::ConsoleCapture capture;
    // The parent is a file: the directory cannot be made.
    EXPECT_FALSE(engine::WriteFileAtomic(dir / "file/child", "x"));
    // The target is a directory: the rename fails after the data was written.
    EXPECT_FALSE(engine::WriteFileAtomic(dir / "target_is_a_dir", "x"));
    EXPECT_FALSE(engine::WriteFileAtomic("", "x"));
    EXPECT_EQ(capture.Count(engine::ConsoleLevel::Error), 3);
    EXPECT_EQ(engine::ReadFileBytes(dir / "file"), "keep");
    // The temporary file of the failed rename is gone, and the directory is not listed because it
    // is no file.
    EXPECT_EQ(engine::ListFiles(dir.Path()), std::vector<std::string>{"file"});
}

TEST(FileIo, ReadsOfMissingOrNonRegularPathsGiveNone) {
    testutil::TempDir dir;
    engine::ConsoleCapture capture;
    EXPECT_FALSE(engine::ReadFileBytes(dir / "missing"));
    EXPECT_FALSE(engine::ReadFileBytes(dir.Path()));
    EXPECT_FALSE(engine::ReadFileBytes(""));
    EXPECT_TRUE(capture.Lines().empty());
    // Removing a file that does not exist counts as success.
    EXPECT_TRUE(engine::RemoveFile(dir / "missing"));
}

}  // namespace
