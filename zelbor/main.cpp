#include "runtime/termination.hpp"
#include "zelbor_main.hpp"

int main() { return libfile::run_program(zelbor_main); }
