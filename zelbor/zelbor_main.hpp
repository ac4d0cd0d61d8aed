// The noise removal program: removes from one series the part that the other
// series predict through transfer functions estimated window by window.
#pragma once

void zelbor_main();
