// Descriptors 0, 1 and 2 held open from the start of a run.
//
// A program started with standard input, output or error closed would give
// that descriptor number to the first file it opens, and console text would
// then land in a result file. Each closed one is opened on /dev/null instead:
// reads meet the end of the input and console text goes nowhere.
#pragma once

namespace libfile {

// Opens every closed standard descriptor on /dev/null, leaving open ones as
// they are. False when one of them could not be opened.
bool secure_standard_streams();

}  // namespace libfile
