// Reading one console answer, with null answers treated as unreadable.
#pragma once

namespace ulvane {

// One free-format read of `value`; true only when a value was read and converted.
// A null answer (a comma or a slash) counts as unreadable, so the caller asks again.
bool read_answer(int& value);
bool read_answer(float& value);

}  // namespace ulvane
