/*
 * Checks OPFILE, which asks on the console for a file name and connects that file to a unit, and
 * FREEUNIT, which finds an unconnected unit number. A status starting with NEW or new asks for an
 * output file and refuses names that already exist; any other status asks for an existing file to
 * read. A refused name prints an error line, and the question is asked again until a name is
 * accepted or console input ends, which is a fatal error. The fixture works in a scratch folder
 * holding existing.dat and closes every unit afterwards.
 */
#include "numeric/opfile.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/console.hpp"
#include "runtime/termination.hpp"
#include "runtime/text_file.hpp"
#include "runtime/units.hpp"
#include "support/console_capture.hpp"
#include "support/refusals.hpp"
#include "support/scratch_folder.hpp"

namespace libfile {
namespace {

using test_support::ConsoleCapture;
using test_support::expect_fatal_naming;

using test_support::read_file;
using test_support::ScratchFolder;
using test_support::write_file;

// The exact console lines OPFILE prints; the tests compare whole transcripts against them.
constexpr const char* kInputQuestion = " Input file name= ?\n";
constexpr const char* kOutputQuestion = " Output file name= ?\n";
constexpr const char* kWrongName = " ERROR: Wrong filename !\n";
constexpr const char* kExists = " ERROR: Such filename already exists !\n";

// A fresh current directory holding "existing.dat"; unit 1 free at the end.
class OpfileTest : public testing::Test {
 protected:
  // dir_ is built with the fixture, before SetUp runs, so existing.dat is written inside the
  // scratch folder.
  void SetUp() override { write_file("existing.dat", "42\r\n"); }
  // Closing all units lets the next test start with none connected, even after a failed
  // expectation.
  void TearDown() override { units().close_all(); }

  // Runs OPFILE on unit 1 with the scripted answers; returns the console output.
  static std::string dialogue(std::string_view status, const std::string& answers) {
    // The answers become console input; everything printed is collected for the return value.
    const ConsoleCapture capture(answers);
    OPFILE(1, status);
    return capture.output();
  }
  static int first_value_of_unit_1() {
    int v = 0;
    // existing.dat holds "42\r\n", so this also checks that a CR line end reads as plain 42.
    EXPECT_EQ(units().file(1).reader().read(v), ReadStatus::ok);
    return v;
  }

  ScratchFolder dir_{ScratchFolder::Enter::yes};
};

TEST_F(OpfileTest, OnlyNewInCapitalsOrSmallLettersMakesAnOutputStatus) {
  struct Case {
    const char* status;
    bool output;
  };
  // Only the first three characters decide: NEWER and "new file" count, while New, nEW, " NEW" and
  // NE do not.
  const Case cases[] = {{"NEW", true},  {"new", true},  {"NEWER", true}, {"new file", true},
                        {"New", false}, {"nEW", false}, {"OLD", false},  {"old", false},
                        {"NE", false},  {"", false},    {" NEW", false}, {"UNKNOWN", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    std::filesystem::remove("fresh.dat");
    // The input dialogue accepts the first answer; the output one refuses it.
    const std::string out = dialogue(c.status, "existing.dat\nfresh.dat\n");
    if (c.output) {
      EXPECT_EQ(out, std::string(kOutputQuestion) + kExists + kOutputQuestion);
      EXPECT_EQ(read_file("existing.dat"), "42\r\n");
      units().file(1).write_record("written");
      units().close(1);
      // Each record is written with a CR LF line end.
      EXPECT_EQ(read_file("fresh.dat"), "written\r\n");
    } else {
      EXPECT_EQ(out, kInputQuestion);
      EXPECT_EQ(first_value_of_unit_1(), 42);
      EXPECT_FALSE(std::filesystem::exists("fresh.dat"));
    }
    units().close(1);
  }
}

// A path of `length` characters in the folder "d" (made here), so that no
// component exceeds the file system's limit.
std::string path_of_length(std::size_t length, char fill) {
  // create_directory does nothing if d already exists, so repeated calls are harmless.
  std::filesystem::create_directory("d");
  // "d/" plus length - 6 fill characters plus ".dat" makes exactly length characters; 50 gives 2 +
  // 44 + 4.
  return "d/" + std::string(length - 6, fill) + ".dat";
}

TEST_F(OpfileTest, NamesOfUpTo256CharactersAreUsedWhole) {
  for (const std::size_t length : {50u, 51u, 70u, 256u}) {
    SCOPED_TRACE(length);
    const std::string name = path_of_length(length, 'a');
    // The name cut to 50 characters names another file, which must not be read.
    write_file(name.substr(0, 50), "1\n");
    write_file(name, "7\n");
    // Trailing blanks and the CR are stripped before the name is used.
    EXPECT_EQ(dialogue("OLD", name + "   \r\n"), kInputQuestion);
    EXPECT_EQ(first_value_of_unit_1(), 7);
    units().close(1);

    const std::string out = path_of_length(length, 'c');
    EXPECT_EQ(dialogue("NEW", out + "\n"), kOutputQuestion);
    units().close(1);
    EXPECT_TRUE(std::filesystem::exists(out));
    std::filesystem::remove_all("d");
  }
}

TEST_F(OpfileTest, LongerNamesAreRefusedAndAskedAgain) {
  const std::string too_long = " ERROR: Filename longer than 256 characters !\n";
  // A real 256-character file, so the blanks_inside answer starts with the name of an existing
  // file and can only be refused for its full length.
  write_file(path_of_length(256, 'a'), "7\n");
  struct Case {
    const char* name;
    std::string answer;
  };
  const Case cases[] = {
      {"257_characters", path_of_length(257, 'a')},
      {"blanks_inside", path_of_length(256, 'a') + "  x"},
      {"very_long", std::string(100000, 'a')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool output : {false, true}) {
      const std::string question = output ? kOutputQuestion : kInputQuestion;
      const std::string good = output ? "fresh.dat" : "existing.dat";
      EXPECT_EQ(dialogue(output ? "NEW" : "OLD", c.answer + "\n" + good + "\n"),
                question + too_long + question);
      EXPECT_TRUE(units().is_connected(1));
      units().close(1);
      std::filesystem::remove("fresh.dat");
    }
  }
  // Nothing was created under a cut name.
  const auto entries = [](const char* folder) {
    return std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator());
  };
  // The current folder holds only existing.dat and d, and d only the 256-character file: no
  // refused answer created anything.
  EXPECT_EQ(entries("."), 2);
  EXPECT_EQ(entries("d"), 1);
}

TEST_F(OpfileTest, TrailingBlanksAndCarriageReturnsAreNotPartOfTheName) {
  EXPECT_EQ(dialogue("OLD", "existing.dat   \r\n"), kInputQuestion);
  EXPECT_EQ(first_value_of_unit_1(), 42);
  units().close(1);

  EXPECT_EQ(dialogue("NEW", "fresh.dat    \n"), kOutputQuestion);
  EXPECT_TRUE(std::filesystem::exists("fresh.dat"));
  EXPECT_FALSE(std::filesystem::exists("fresh.dat    "));
}

TEST_F(OpfileTest, BadAnswersGiveTheirErrorLineAndTheQuestionAgain) {
  // A directory is an answer that exists but is not a file, refused for input and output alike.
  ASSERT_EQ(::mkdir("folder", 0755), 0);
  struct Case {
    const char* name;
    const char* status;
    const char* bad_answer;
    const char* good_answer;
    const char* error;
  };
  const Case cases[] = {
      {"missing_file", "OLD", "missing.dat", "existing.dat", kWrongName},
      {"empty_line_input", "OLD", "", "existing.dat", kWrongName},
      {"blank_line_input", "OLD", "     ", "existing.dat", kWrongName},
      {"directory_input", "OLD", "folder", "existing.dat", kWrongName},
      {"existing_file_output", "NEW", "existing.dat", "fresh.dat", kExists},
      {"directory_output", "NEW", "folder", "fresh.dat", kExists},
      {"empty_line_output", "NEW", "", "fresh.dat",
       " ERROR: Cannot create file '': No such file or directory !\n"},
      {"missing_folder_output", "NEW", "nowhere/x.dat", "fresh.dat",
       " ERROR: Cannot create file 'nowhere/x.dat': No such file or directory !\n"},
      {"file_as_folder_output", "NEW", "existing.dat/x.dat", "fresh.dat",
       " ERROR: Cannot create file 'existing.dat/x.dat': Not a directory !\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove("fresh.dat");
    const bool output = std::string_view(c.status) == "NEW";
    const std::string question = output ? kOutputQuestion : kInputQuestion;
    // The bad answer is given twice to show the question repeats for as long as needed.
    const std::string answers = std::string(c.bad_answer) + "\n" + c.bad_answer + "\n" + c.good_answer + "\n";
    EXPECT_EQ(dialogue(c.status, answers), question + c.error + question + c.error + question);
    EXPECT_TRUE(units().is_connected(1));
    EXPECT_EQ(read_file("existing.dat"), "42\r\n");
    // A missing folder is not created on the way.
    EXPECT_FALSE(std::filesystem::exists("nowhere"));
    units().close(1);
  }
}

TEST_F(OpfileTest, EndOfConsoleInputIsAFatalError) {
  for (const char* status : {"OLD", "NEW"}) {
    SCOPED_TRACE(status);
    // One bad answer, then the console input ends.
    const ConsoleCapture capture("missing/x.dat\n");
    expect_fatal_naming("console", [&] { OPFILE(1, status); });
    const std::string out = capture.output();
    const bool output = std::string_view(status) == "NEW";
    const std::string question = output ? kOutputQuestion : kInputQuestion;
    const std::string error =
        output ? " ERROR: Cannot create file 'missing/x.dat': No such file or directory !\n" : kWrongName;
    EXPECT_EQ(out, question + error + question);
    // The fatal error leaves unit 1 unconnected.
    EXPECT_FALSE(units().is_connected(1));
  }
}

TEST_F(OpfileTest, ConnectsTheGivenUnit) {
  const ConsoleCapture capture("existing.dat\nfresh.dat\n");
  // The two calls take the scripted answers in call order, each on its own unit.
  OPFILE(3, "OLD");
  OPFILE(2, "NEW");
  EXPECT_TRUE(units().is_connected(3));
  EXPECT_TRUE(units().is_connected(2));
  EXPECT_FALSE(units().is_connected(1));
}

TEST_F(OpfileTest, FreeunitReturnsTheSmallestFreeNumberFromTen) {
  struct Case {
    const char* name;
    std::vector<int> connected;
    int expected;
  };
  const Case cases[] = {
      {"none", {}, 10},      {"units_below_ten_ignored", {1, 2, 3, 9}, 10}, {"ten_and_eleven", {10, 11}, 12},
      {"gap", {10, 12}, 11}, {"run", {1, 10, 11, 12, 13, 14}, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int u : c.connected) {
      // The same file is opened for reading on every listed unit, which suffices to mark each of
      // them connected.
      units().connect(u, TextFile::open_or_fail("existing.dat", TextFile::Mode::read_existing));
    }
    int unit = -1;
    FREEUNIT(unit);
    EXPECT_EQ(unit, c.expected);
    units().close_all();
  }
}

}  // namespace
}  // namespace libfile
