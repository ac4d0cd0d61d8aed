#include "runtime/units.hpp"

#include <gtest/gtest.h>

#include <string>

#include "runtime/scratch_dir.hpp"
#include "runtime/termination.hpp"
#include "runtime/text_file.hpp"

namespace libfile {
namespace {

using libfile_test::read_file;
using libfile_test::ScratchDir;
using libfile_test::write_file;
using Mode = TextFile::Mode;

TEST(UnitTableTest, ConnectFindRewindClose) {
  ScratchDir dir;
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
  table.rewind(1);
  ASSERT_EQ(table.file(1).reader().read(v), ReadStatus::ok);
  EXPECT_EQ(v, 5);

  table.file(3).write_record("x");
  table.close(3);
  EXPECT_FALSE(table.is_connected(3));
  EXPECT_EQ(read_file(dir.file("out.dat")), "x\r\n");
  table.close(3);  // closing a free unit does nothing
  table.close_all();
  EXPECT_FALSE(table.is_connected(1));
}

TEST(UnitTableTest, ConnectingAgainClosesTheFileConnectedBefore) {
  ScratchDir dir;
  UnitTable table;
  table.connect(2, TextFile::open_or_fail(dir.file("a.dat"), Mode::write_new));
  table.file(2).write_record("a");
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
    try {
      c.use(table);
      ADD_FAILURE() << "no FatalError";
    } catch (const FatalError& e) {
      EXPECT_NE(std::string(e.what()).find("unit 17"), std::string::npos) << e.what();
    }
  }
}

TEST(UnitTableTest, ProcessTableIsShared) {
  ScratchDir dir;
  units().connect(41, TextFile::open_or_fail(dir.file("u.dat"), Mode::write_new));
  EXPECT_TRUE(units().is_connected(41));
  units().close(41);
  EXPECT_FALSE(units().is_connected(41));
}

}  // namespace
}  // namespace libfile
