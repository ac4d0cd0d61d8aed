/*
 * Runs zelbor_main through libfile::run_program and returns its result as the exit status.
 */
#include "runtime/termination.hpp"
#include "zelbor.hpp"

int main() { return libfile::run_program(zelbor::zelbor_main); }
