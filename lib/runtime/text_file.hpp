// A sequential text file: read line by line in free format, or written record
// by record, every record ending with CR LF.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "runtime/free_format_reader.hpp"
#include "runtime/line_source.hpp"

namespace libfile {

class TextFile {
 public:
  enum class Mode {
    read_existing,  // the file must exist
    write_new,      // the file must not exist; created empty
    write_replace,  // created when missing; an existing file keeps its contents until the
                    // first record is written (or discard_old_contents), then holds only new records
  };

  // Opens `path`; nullptr when the open fails.
  static std::unique_ptr<TextFile> open(const std::string& path, Mode mode);
  // Opens `path` or throws FatalError naming it.
  static std::unique_ptr<TextFile> open_or_fail(const std::string& path, Mode mode);

  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  const std::string& name() const { return name_; }
  FreeFormatReader& reader() { return reader_; }
  LineSource& lines() { return lines_; }
  void rewind();

  // Appends `text` and CR LF.
  void write_record(std::string_view text);
  // A write_replace file: empties an existing file now instead of at the first
  // record; throws FatalError when it cannot. Otherwise nothing.
  void discard_old_contents();
  // Flushes and closes; throws FatalError when the data cannot be written.
  void close();

  // Throws FatalError naming this file and `what` ("end of file", ...).
  [[noreturn]] void fail(std::string_view what) const;

 private:
  TextFile(int fd, std::string name, bool truncate_on_first_write);
  void flush();

  int fd_;
  std::string name_;
  FileLineSource lines_;
  FreeFormatReader reader_;
  std::string out_;
  bool truncate_pending_;
};

}  // namespace libfile
