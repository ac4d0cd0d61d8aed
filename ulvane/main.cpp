/*
 * Runs ulvane_main through libfile::run_program and returns its result as the exit status.
 */
#include "runtime/termination.hpp"
#include "ulvane.hpp"

int main() { return libfile::run_program(ulvane::ulvane_main); }
