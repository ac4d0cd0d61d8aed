#include "runtime/text_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "runtime/scratch_dir.hpp"
#include "runtime/termination.hpp"

namespace libfile {
namespace {

using libfile_test::read_file;
using libfile_test::ScratchDir;
using libfile_test::write_file;
using Mode = TextFile::Mode;

TEST(TextFileTest, EveryRecordEndsWithCrLf) {
  ScratchDir dir;
  const std::string path = dir.file("out.dat");
  auto file = TextFile::open(path, Mode::write_new);
  ASSERT_NE(file, nullptr);
  file->write_record(" 1.00000    ");
  file->write_record("");
  file->write_record("last");
  file->close();
  EXPECT_EQ(read_file(path), " 1.00000    \r\n\r\nlast\r\n");
}

TEST(TextFileTest, LargeOutputIsWrittenWhole) {
  ScratchDir dir;
  const std::string path = dir.file("big.dat");
  std::string expected;
  {
    auto file = TextFile::open(path, Mode::write_new);
    ASSERT_NE(file, nullptr);
    for (int i = 0; i < 20000; ++i) {
      const std::string rec = std::to_string(i);
      file->write_record(rec);
      expected += rec + "\r\n";
    }
  }  // the destructor flushes
  EXPECT_EQ(read_file(path), expected);
}

TEST(TextFileTest, WriteNewRefusesAnExistingFileAndLeavesItUnchanged) {
  ScratchDir dir;
  const std::string path = dir.file("old.dat");
  write_file(path, "keep me\n");
  EXPECT_EQ(TextFile::open(path, Mode::write_new), nullptr);
  EXPECT_EQ(read_file(path), "keep me\n");
  try {
    TextFile::open_or_fail(path, Mode::write_new);
    ADD_FAILURE() << "no FatalError";
  } catch (const FatalError& e) {
    EXPECT_NE(std::string(e.what()).find("old.dat"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("exists"), std::string::npos) << e.what();
  }
  EXPECT_EQ(read_file(path), "keep me\n");
}

TEST(TextFileTest, WriteReplaceKeepsOldContentsUntilTheFirstRecord) {
  ScratchDir dir;
  const std::string path = dir.file("Zelbor_out.dat");
  write_file(path, "old line one\r\nold line two, longer than the new one\r\n");
  {
    auto file = TextFile::open(path, Mode::write_replace);
    ASSERT_NE(file, nullptr);
    file->close();
  }
  EXPECT_EQ(read_file(path), "old line one\r\nold line two, longer than the new one\r\n");
  {
    auto file = TextFile::open(path, Mode::write_replace);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(read_file(path), "old line one\r\nold line two, longer than the new one\r\n");
    file->write_record("new");
    file->close();
  }
  EXPECT_EQ(read_file(path), "new\r\n");
}

TEST(TextFileTest, WriteReplaceCreatesAMissingFile) {
  ScratchDir dir;
  const std::string path = dir.file("fresh.dat");
  auto file = TextFile::open(path, Mode::write_replace);
  ASSERT_NE(file, nullptr);
  file->write_record("a");
  file->write_record("b");
  file->close();
  EXPECT_EQ(read_file(path), "a\r\nb\r\n");
}

TEST(TextFileTest, RefusesDirectoriesMissingFilesAndEmptyNames) {
  ScratchDir dir;
  const std::string folder = dir.file("sub");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  struct Case {
    const char* name;
    std::string path;
    Mode mode;
    const char* reason;  // in the FatalError message
  };
  const Case cases[] = {
      {"directory_read", folder, Mode::read_existing, "directory"},
      {"directory_new", folder, Mode::write_new, "exists"},
      {"directory_replace", folder, Mode::write_replace, "directory"},
      {"missing_read", dir.file("missing.dat"), Mode::read_existing, "No such file"},
      {"missing_folder_new", dir.file("nowhere/x.dat"), Mode::write_new, "No such file"},
      {"empty_name", "", Mode::read_existing, "No such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TextFile::open(c.path, c.mode), nullptr);
    try {
      TextFile::open_or_fail(c.path, c.mode);
      ADD_FAILURE() << "no FatalError";
    } catch (const FatalError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("'" + c.path + "'"), std::string::npos) << what;
      EXPECT_NE(what.find(c.reason), std::string::npos) << what;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("missing.dat")));
}

TEST(TextFileTest, ReadsInFreeFormatAndRewinds) {
  ScratchDir dir;
  const std::string path = dir.file("in.dat");
  write_file(path, "3 1.5D0 rest\r\n\r\n  7\r\n");
  auto file = TextFile::open_or_fail(path, Mode::read_existing);
  int n = 0;
  float x = 0.0f;
  ASSERT_EQ(file->reader().read(n, x), ReadStatus::ok);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(x, 1.5f);
  ASSERT_EQ(file->reader().read(n), ReadStatus::ok);
  EXPECT_EQ(n, 7);
  EXPECT_EQ(file->reader().read(n), ReadStatus::end_of_input);
  file->rewind();
  ASSERT_EQ(file->reader().read(n), ReadStatus::ok);
  EXPECT_EQ(n, 3);
}

TEST(TextFileTest, FailNamesTheFile) {
  ScratchDir dir;
  write_file(dir.file("series.dat"), "");
  auto file = TextFile::open_or_fail(dir.file("series.dat"), Mode::read_existing);
  try {
    file->fail("end of file");
    ADD_FAILURE() << "no FatalError";
  } catch (const FatalError& e) {
    EXPECT_NE(std::string(e.what()).find("series.dat"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("end of file"), std::string::npos);
  }
}

}  // namespace
}  // namespace libfile
