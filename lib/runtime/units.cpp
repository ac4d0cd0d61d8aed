/*
 * Keeps the process-wide table that maps unit numbers to open text files. Closing removes the
 * entry before closing the file, so a close that throws still leaves the unit disconnected.
 */
#include "runtime/units.hpp"

#include <optional>
#include <string>
#include <utility>

#include "runtime/termination.hpp"

namespace libfile {

void UnitTable::connect(int unit, std::unique_ptr<TextFile> file) {
  // Reconnecting a unit closes its previous file first; that close may throw before the new file
  // is stored.
  close(unit);
  files_[unit] = std::move(file);
}

bool UnitTable::is_connected(int unit) const { return files_.count(unit) != 0; }

TextFile& UnitTable::file(int unit) {
  const auto it = files_.find(unit);
  if (it == files_.end()) {
    throw FatalError("Fatal error: unit " + std::to_string(unit) + " is not connected to a file");
  }
  return *it->second;
}

void UnitTable::rewind(int unit) { file(unit).rewind(); }

void UnitTable::close(int unit) {
  const auto it = files_.find(unit);
  if (it == files_.end()) return;
  std::unique_ptr<TextFile> file = std::move(it->second);
  files_.erase(it);
  file->close();
}

void UnitTable::close_all() {
  std::optional<FatalError> first;
  while (!files_.empty()) {
    try {
      close(files_.begin()->first);
    } catch (const FatalError& e) {
      // Every file is closed even after a failure, and only the first error is rethrown.
      if (!first) first = e;
    }
  }
  if (first) throw *first;
}

UnitTable& units() {
  static UnitTable table;
  return table;
}

}  // namespace libfile
