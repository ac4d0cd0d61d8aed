// Unit numbers: the integers by which a program addresses its connected text
// files. The console is not a numbered unit.
#pragma once

#include <map>
#include <memory>

#include "runtime/text_file.hpp"

namespace libfile {

class UnitTable {
 public:
  // Connects `file` to `unit`, closing the file connected before.
  void connect(int unit, std::unique_ptr<TextFile> file);
  bool is_connected(int unit) const;
  // The file connected to `unit`; throws FatalError when there is none.
  TextFile& file(int unit);
  void rewind(int unit);
  // Closes the file connected to `unit`, if any.
  void close(int unit);
  // Closes every file; throws FatalError (after closing them all) when one
  // could not be written.
  void close_all();

 private:
  std::map<int, std::unique_ptr<TextFile>> files_;
};

UnitTable& units();

}  // namespace libfile
