/*
 * Tests cover TextFile, which writes records ending in CR LF and reads them back in free format.
 * write_new refuses an existing name. write_replace creates a missing file, or keeps old contents
 * until the first record or discard_old_contents. read_existing opens only files that exist. open
 * returns nullptr on refusal, while open_or_fail raises a FatalError whose text quotes the path
 * and a reason; fail raises one naming the file.
 */
#include "runtime/text_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "runtime/termination.hpp"
#include "support/refusals.hpp"
#include "support/scratch_folder.hpp"

namespace libfile {
namespace {

using test_support::fatal_error_text;

using test_support::read_file;
using test_support::ScratchFolder;
using test_support::write_file;
using Mode = TextFile::Mode;

TEST(TextFileTest, EveryRecordEndsWithCrLf) {
  ScratchFolder dir;
  const std::string path = dir.file("out.dat");
  auto file = TextFile::open(path, Mode::write_new);
  ASSERT_NE(file, nullptr);
  file->write_record(" 1.00000    ");
  // An empty record still yields a bare CR LF line.
  file->write_record("");
  file->write_record("last");
  file->close();
  EXPECT_EQ(read_file(path), " 1.00000    \r\n\r\nlast\r\n");
}

TEST(TextFileTest, LargeOutputIsWrittenWhole) {
  ScratchFolder dir;
  const std::string path = dir.file("big.dat");
  std::string expected;
  {
    auto file = TextFile::open(path, Mode::write_new);
    ASSERT_NE(file, nullptr);
    // 20000 records make the output large; each is mirrored into expected with its CR LF.
    for (int i = 0; i < 20000; ++i) {
      const std::string rec = std::to_string(i);
      file->write_record(rec);
      expected += rec + "\r\n";
    }
  }  // the destructor flushes
  EXPECT_EQ(read_file(path), expected);
}

TEST(TextFileTest, WriteNewRefusesAnExistingFileAndLeavesItUnchanged) {
  ScratchFolder dir;
  const std::string path = dir.file("old.dat");
  write_file(path, "keep me\n");
  // open reports the refusal with nullptr and open_or_fail with a FatalError; neither changes the
  // existing contents.
  EXPECT_EQ(TextFile::open(path, Mode::write_new), nullptr);
  EXPECT_EQ(read_file(path), "keep me\n");
  const std::string what = fatal_error_text([&] { TextFile::open_or_fail(path, Mode::write_new); });
  EXPECT_NE(what.find("old.dat"), std::string::npos) << what;
  EXPECT_NE(what.find("exists"), std::string::npos) << what;
  EXPECT_EQ(read_file(path), "keep me\n");
}

TEST(TextFileTest, WriteReplaceKeepsOldContentsUntilTheFirstRecord) {
  ScratchFolder dir;
  const std::string path = dir.file("Zelbor_out.dat");
  write_file(path, "old line one\r\nold line two, longer than the new one\r\n");
  {
    auto file = TextFile::open(path, Mode::write_replace);
    ASSERT_NE(file, nullptr);
    // Opening and closing without a record leaves the old contents in place.
    file->close();
  }
  EXPECT_EQ(read_file(path), "old line one\r\nold line two, longer than the new one\r\n");
  {
    auto file = TextFile::open(path, Mode::write_replace);
    ASSERT_NE(file, nullptr);
    // Still unchanged after opening; the old text goes only when the first record is written.
    EXPECT_EQ(read_file(path), "old line one\r\nold line two, longer than the new one\r\n");
    file->write_record("new");
    file->close();
  }
  // The file is truncated, not overwritten in place: nothing of the longer old second line
  // survives.
  EXPECT_EQ(read_file(path), "new\r\n");
}

TEST(TextFileTest, DiscardOldContentsEmptiesAWriteReplaceFileAtOnce) {
  ScratchFolder dir;
  const std::string path = dir.file("Zelbor_out.dat");
  write_file(path, "old line one\r\nold line two\r\n");
  auto file = TextFile::open(path, Mode::write_replace);
  ASSERT_NE(file, nullptr);
  // discard_old_contents truncates at once, before any record is written.
  file->discard_old_contents();
  EXPECT_EQ(read_file(path), "");
  file->write_record("new");
  file->close();
  EXPECT_EQ(read_file(path), "new\r\n");
  // A device cannot be emptied.
  auto device = TextFile::open_or_fail("/dev/full", Mode::write_replace);
  // A device cannot be truncated, so the call raises a FatalError naming it.
  const std::string what = fatal_error_text([&] { device->discard_old_contents(); });
  EXPECT_NE(what.find("/dev/full"), std::string::npos) << what;
}

TEST(TextFileTest, WriteReplaceCreatesAMissingFile) {
  ScratchFolder dir;
  const std::string path = dir.file("fresh.dat");
  auto file = TextFile::open(path, Mode::write_replace);
  ASSERT_NE(file, nullptr);
  file->write_record("a");
  file->write_record("b");
  file->close();
  EXPECT_EQ(read_file(path), "a\r\nb\r\n");
}

TEST(TextFileTest, RefusesDirectoriesMissingFilesAndEmptyNames) {
  ScratchFolder dir;
  const std::string folder = dir.file("sub");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  struct Case {
    const char* name;
    std::string path;
    Mode mode;
    const char* reason;  // in the FatalError message
  };
  // A directory with write_new is refused as existing, and in the other modes as a directory. A
  // missing file, a missing parent folder and the empty name report the standard "No such file"
  // text.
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
    const std::string what = fatal_error_text([&] { TextFile::open_or_fail(c.path, c.mode); });
    // The message quotes the path in single quotes, so even the empty name shows up as ''.
    EXPECT_NE(what.find("'" + c.path + "'"), std::string::npos) << what;
    EXPECT_NE(what.find(c.reason), std::string::npos) << what;
  }
  // A failed read_existing open leaves no file behind.
  EXPECT_FALSE(std::filesystem::exists(dir.file("missing.dat")));
}

TEST(TextFileTest, ReadsInFreeFormatAndRewinds) {
  ScratchFolder dir;
  const std::string path = dir.file("in.dat");
  // The first record holds an integer, a real with a D exponent and extra text. An empty record
  // and a record holding 7 follow.
  write_file(path, "3 1.5D0 rest\r\n\r\n  7\r\n");
  auto file = TextFile::open_or_fail(path, Mode::read_existing);
  int n = 0;
  float x = 0.0f;
  // The next read does not see "rest": it starts on a later record and reaches 7 past the empty
  // one.
  ASSERT_EQ(file->reader().read(n, x), ReadStatus::ok);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(x, 1.5f);
  ASSERT_EQ(file->reader().read(n), ReadStatus::ok);
  EXPECT_EQ(n, 7);
  // After the last value, read returns end_of_input; rewind makes the first record readable again.
  EXPECT_EQ(file->reader().read(n), ReadStatus::end_of_input);
  file->rewind();
  ASSERT_EQ(file->reader().read(n), ReadStatus::ok);
  EXPECT_EQ(n, 3);
}

TEST(TextFileTest, FailNamesTheFile) {
  ScratchFolder dir;
  write_file(dir.file("series.dat"), "");
  auto file = TextFile::open_or_fail(dir.file("series.dat"), Mode::read_existing);
  // fail raises a FatalError whose text holds both the file's name and the given reason.
  const std::string what = fatal_error_text([&] { file->fail("end of file"); });
  EXPECT_NE(what.find("series.dat"), std::string::npos) << what;
  EXPECT_NE(what.find("end of file"), std::string::npos) << what;
}

}  // namespace
}  // namespace libfile
