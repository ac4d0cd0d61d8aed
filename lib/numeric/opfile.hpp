// Console file-name dialogue and the free-unit search.
#pragma once

#include <string_view>

namespace libfile {

// Asks on the console for a file name (a whole line, trailing blanks dropped;
// one longer than kMaxFileNameLength characters gets "ERROR: Filename longer
// than 256 characters !") and connects the file to `unit`, asking again until
// the open succeeds. `status` whose first three characters are "NEW" or "new"
// creates a new file, which must not exist ("Output file name= ?",
// "ERROR: Such filename already exists !"; a name refused for another reason,
// such as a missing folder, gets "ERROR: Cannot create file '<name>': <the
// system's reason> !"); any other text opens an existing
// file ("Input file name= ?", "ERROR: Wrong filename !"). The end of the
// console input is a fatal error.
void OPFILE(int unit, std::string_view status);

// Sets `unit` to the smallest number from 10 upwards not connected to a file.
void FREEUNIT(int& unit);

}  // namespace libfile
