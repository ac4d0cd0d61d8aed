// The noise removal program: removes from one series the part that the other
// series predict through transfer functions estimated window by window.
#pragma once

namespace zelbor {

void zelbor_main();

}  // namespace zelbor
