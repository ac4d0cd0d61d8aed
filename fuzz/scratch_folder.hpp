// The folder in which a fuzz target opens its files.
//
// It is made once per process under $TMPDIR (else /tmp), becomes $TMPDIR (so
// that temporary files go there too) and is removed when the process exits.
// While a ScratchFolder lives the folder is empty at first and is the current
// directory; the previous one comes back afterwards, so that libFuzzer's own
// relative paths (corpus, artifacts) keep their meaning.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace fuzz {

namespace detail {

inline std::filesystem::path& scratch_path() {
  static std::filesystem::path path;
  return path;
}

inline void remove_scratch_folder() {
  std::error_code ignored;
  std::filesystem::remove_all(scratch_path(), ignored);
}

inline const std::filesystem::path& make_scratch_folder() {
  std::filesystem::path& path = scratch_path();
  if (path.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "libfile-fuzz.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path = pattern;
    ::setenv("TMPDIR", path.c_str(), 1);
    std::atexit(remove_scratch_folder);
  }
  return path;
}

}  // namespace detail

class ScratchFolder {
 public:
  ScratchFolder() : previous_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    const std::filesystem::path& path = detail::make_scratch_folder();
    for (const auto& entry : std::filesystem::directory_iterator(path))
      std::filesystem::remove_all(entry.path());
    if (previous_ < 0 || ::chdir(path.c_str()) != 0)
      throw std::runtime_error("cannot enter the scratch folder");
  }
  ~ScratchFolder() {
    if (::fchdir(previous_) != 0) std::abort();
    ::close(previous_);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

 private:
  int previous_;
};

inline void write_scratch_file(const std::string& name, std::string_view content) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) throw std::runtime_error("cannot write " + name);
}

// True when no line of `text`, taken as a file name, can lead out of the
// current folder: none starts with '/' once leading blanks and tabs are
// dropped, and ".." stands nowhere.
inline bool names_stay_inside(std::string_view text) {
  if (text.find("..") != std::string_view::npos) return false;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t first = text.find_first_not_of(" \t", start);
    if (first != std::string_view::npos && text[first] == '/') return false;
    const std::size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return true;
}

}  // namespace fuzz
