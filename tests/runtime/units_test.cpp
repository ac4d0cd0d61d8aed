/*
 * Exercises UnitTable, which ties unit numbers to open TextFile objects: connect attaches a file
 * to a number, file and rewind reach it, and close or close_all release it. The tests read a
 * written file back only after close, close_all or a reconnect of its unit, and each record comes
 * back with a CRLF ending. Using a unit with nothing connected raises a FatalError naming the
 * unit, and units() gives one table shared by the process.
 */
#include "runtime/units.hpp"

#include <gtest/gtest.h>

#include <string>

#include "runtime/termination.hpp"
#include "runtime/text_file.hpp"
#include "support/refusals.hpp"
#include "support/scratch_folder.hpp"

namespace libfile {
namespace {

using test_support::expect_fatal_naming;

using test_support::read_file;
using test_support::ScratchFolder;
using test_support::write_file;
using Mode = TextFile::Mode;

TEST(UnitTableTest, ConnectFindRewindClose) {
  ScratchFolder dir;
  write_file(dir.file("in.dat"), "5\n6\n");
  UnitTable table;
  EXPECT_FALSE(table.is_connected(1));
  table.connect(1, TextFile::open_or_fail(dir.file("in.dat"), Mode::read_existing));
  table.connect(3, TextFile::open_or_fail(dir.file("out.dat"), Mode::write_new));
  EXPECT_TRUE(table.is_connected(1));
  EXPECT_TRUE(table.is_connected(3));
  EXPECT_FALSE(table.is_connected(2));
  EXPECT_EQ(table.file(1).name(), dir.file("in.dat"));

  int v = 0;
  ASSERT_EQ(table.file(1).reader().read(v), ReadStatus::ok);
  ASSERT_EQ(table.file(1).reader().read(v), ReadStatus::ok);
  EXPECT_EQ(v, 6);
  // After 5 and 6 have been read, rewind sends unit 1 back to its start, so the next read gives 5.
  table.rewind(1);
  ASSERT_EQ(table.file(1).reader().read(v), ReadStatus::ok);
  EXPECT_EQ(v, 5);

  table.file(3).write_record("x");
  table.close(3);
  EXPECT_FALSE(table.is_connected(3));
  // write_record ends the single record "x" with CRLF, so the file holds x\r\n.
  EXPECT_EQ(read_file(dir.file("out.dat")), "x\r\n");
  table.close(3);  // closing a free unit does nothing
  table.close_all();
  EXPECT_FALSE(table.is_connected(1));
}

TEST(UnitTableTest, ConnectingAgainClosesTheFileConnectedBefore) {
  ScratchFolder dir;
  UnitTable table;
  table.connect(2, TextFile::open_or_fail(dir.file("a.dat"), Mode::write_new));
  table.file(2).write_record("a");
  // Reconnecting unit 2 closes a.dat first, which is why its record can be read back before
  // close_all.
  table.connect(2, TextFile::open_or_fail(dir.file("b.dat"), Mode::write_new));
  EXPECT_EQ(read_file(dir.file("a.dat")), "a\r\n");
  table.file(2).write_record("b");
  table.close_all();
  EXPECT_EQ(read_file(dir.file("b.dat")), "b\r\n");
}

TEST(UnitTableTest, AFreeUnitIsAFatalErrorNamingIt) {
  UnitTable table;
  struct Case {
    const char* name;
    void (*use)(UnitTable&);
  };
  const Case cases[] = {
      {"file", [](UnitTable& t) { t.file(17); }},
      {"rewind", [](UnitTable& t) { t.rewind(17); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_fatal_naming("unit 17", [&] { c.use(table); });
  }
}

// The table is process-wide, so closing unit 41 leaves it as the test found it.
TEST(UnitTableTest, ProcessTableIsShared) {
  ScratchFolder dir;
  units().connect(41, TextFile::open_or_fail(dir.file("u.dat"), Mode::write_new));
  EXPECT_TRUE(units().is_connected(41));
  units().close(41);
  EXPECT_FALSE(units().is_connected(41));
}

}  // namespace
}  // namespace libfile
