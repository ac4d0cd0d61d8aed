/*
 * Tests of free_format_record and Console. A record begins with one blank, texts join as they
 * stand and integers fill twelve columns. A redirected Console writes records as they stand and
 * holds its output until a read. A terminal Console turns a leading blank into a new line and a
 * leading + into a carriage return, holding each line end back until the next record or the end.
 * Running out of input is fatal, and ScopedConsole swaps the global console for its lifetime.
 */
#include "runtime/console.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/free_format_record.hpp"
#include "runtime/termination.hpp"
#include "support/refusals.hpp"

namespace libfile {
namespace {

using test_support::expect_fatal_naming;

TEST(FreeFormatRecordTest, LeadingBlankIntegersIn12ColumnsTextsAsTheyStand) {
  struct Case {
    const char* name;
    std::string record;
    const char* expected;
  };
  const Case cases[] = {
      {"empty", free_format_record({}), " "},
      {"text", free_format_record({"Input file name= ?"}), " Input file name= ?"},
      {"integer", free_format_record({7}), "            7"},
      {"negative", free_format_record({-42}), "          -42"},
      {"int_min", free_format_record({-2147483647 - 1}), "  -2147483648"},
      {"int_max", free_format_record({2147483647}), "   2147483647"},
      {"text_int_text", free_format_record({"Nser=", 3, " -th interval"}), " Nser=           3 -th interval"},
      {"texts_not_separated", free_format_record({"ab", "cd"}), " abcd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.record, c.expected);
  }
}

TEST(ConsoleTest, RedirectedOutputIsWrittenAsItStands) {
  std::string out;
  {
    Console con("", &out);
    con.record({"Number of intervals:", 12});
    con.formatted("+          3-th interval was processed...");
    con.formatted("");
    con.message_line("Stop - Program terminated.");
  }
  EXPECT_EQ(out,
            " Number of intervals:          12\n"
            "+          3-th interval was processed...\n"
            "\n"
            "Stop - Program terminated.\n");
}

TEST(ConsoleTest, TerminalEmulatesCarriageControl) {
  struct Case {
    const char* name;
    std::vector<std::string> records;
    const char* expected;
  };
  // In plus_then_blank the first + starts with a return, the blank record then ends the line, and
  // the final line end comes only when the console is destroyed.
  const Case cases[] = {
      {"blank_starts_lines", {" one", " two"}, "one\ntwo\n"},
      {"plus_overwrites", {" first", "+ 1 done", "+ 2 done"}, "first\r 1 done\r 2 done\n"},
      {"plus_then_blank", {"+ 1", "+ 2", " next"}, "\r 1\r 2\nnext\n"},
      {"empty_record_is_empty_line", {" a", "", " b"}, "a\n\nb\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out;
    {
      Console con("", &out, true);
      for (const std::string& r : c.records) con.formatted(r);
    }
    EXPECT_EQ(out, c.expected);
  }
}

TEST(ConsoleTest, TerminalShowsEveryRecordAtOnce) {
  std::string out;
  Console con("", &out, true);
  con.formatted(" Number of intervals:  3");
  // A record's line end is not shown until the next record tells whether the line continues or is
  // overwritten.
  EXPECT_EQ(out, "Number of intervals:  3");
  con.formatted("+  1-th interval was processed...");
  EXPECT_EQ(out, "Number of intervals:  3\r  1-th interval was processed...");
}

TEST(ConsoleTest, TerminalStopMessageStandsOnALineOfItsOwn) {
  std::string out;
  {
    Console con("", &out, true);
    con.formatted("+  5-th interval");
    con.message_line("Stop - Program terminated.");
  }
  // message_line first ends the overwritten line, then writes its text and a line end.
  EXPECT_EQ(out, "\r  5-th interval\nStop - Program terminated.\n");
}

TEST(ConsoleTest, OutputIsFlushedBeforeEveryRead) {
  struct Case {
    const char* name;
    bool terminal;
    const char* expected;
  };
  const Case cases[] = {{"redirected", false, " Leng= ?\n"}, {"terminal", true, "Leng= ?\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out;
    Console con("128\nname\n", &out, c.terminal);
    con.record({"Leng= ?"});
    if (!c.terminal) {
      EXPECT_EQ(out, "");  // still buffered
    }
    int leng = 0;
    // The read writes out the buffered prompt, so after it the terminal case also shows the held
    // line end.
    ASSERT_TRUE(con.read(leng));
    EXPECT_EQ(leng, 128);
    EXPECT_EQ(out, c.expected);
    con.record({"File= ?"});
    EXPECT_EQ(con.read_line(50), "name");
    EXPECT_EQ(out, std::string(c.expected) + (c.terminal ? "File= ?\n" : " File= ?\n"));
  }
}

TEST(ConsoleTest, ReadReportsAnUnconvertibleAnswer) {
  Console con("abc\n 2.5\n", nullptr);
  int n = 9;
  // A failed read leaves n as it was and moves past the line, so the next read takes 2.5 from the
  // following line.
  EXPECT_FALSE(con.read(n));
  EXPECT_EQ(n, 9);
  float x = 0.0f;
  EXPECT_TRUE(con.read(x));
  EXPECT_EQ(x, 2.5f);
}

TEST(ConsoleTest, ReadLineCutsToTheGivenLength) {
  Console con(std::string(60, 'n') + "\r\nshort  \n", nullptr);
  EXPECT_EQ(con.read_line(50), std::string(50, 'n'));
  // The 60-character line loses its carriage return and its last ten characters, while the
  // trailing blanks of a short line stay.
  EXPECT_EQ(con.read_line(50), "short  ");
}

TEST(ConsoleTest, EndOfConsoleInputIsAFatalError) {
  std::string out;
  Console con("1\n", &out);
  int n = 0;
  ASSERT_TRUE(con.read(n));
  const auto expect_fatal = [](const std::function<void()>& read) {
    expect_fatal_naming("end of file on the console input", read);
  };
  expect_fatal([&] { con.read(n); });
  expect_fatal([&] { con.read_line(50); });
  // An incomplete read is an end of input too.
  Console partial("1\n", &out);
  int a = 0, b = 0;
  expect_fatal([&] { partial.read(a, b); });
}

TEST(ScopedConsoleTest, ReplacesTheConsoleForItsLifetime) {
  Console* before = &console();
  {
    ScopedConsole sc("7\n");
    EXPECT_NE(&console(), before);
    console().record({"N= ?"});
    int n = 0;
    ASSERT_TRUE(console().read(n));
    EXPECT_EQ(n, 7);
    EXPECT_EQ(sc.output(), " N= ?\n");
  }
  // Leaving the scope restores the console that was current before it.
  EXPECT_EQ(&console(), before);
}

}  // namespace
}  // namespace libfile
