/*
 * Program entry: runs pendrix_main under libfile::run_program.
 */
#include "pendrix.hpp"
#include "runtime/termination.hpp"

int main() { return libfile::run_program(pendrix::pendrix_main); }
