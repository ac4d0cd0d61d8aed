/*
 * Reports whether the processor supports an instruction set and picks the widest one, trying
 * AVX-512F, then AVX2, then scalar. Outside x86-64 GCC-style builds, only scalar is reported.
 */
#include "numeric/instruction_set.hpp"

#include <initializer_list>

namespace libfile {

bool processor_has(InstructionSet set) {
#if defined(__x86_64__) && defined(__GNUC__)
  __builtin_cpu_init();
  switch (set) {
    case InstructionSet::scalar:
      return true;
    case InstructionSet::avx2:
      return __builtin_cpu_supports("avx2");
    case InstructionSet::avx512:
      return __builtin_cpu_supports("avx512f");
  }
  // Reached only for a value outside the enumerators.
  return false;
#else
  return set == InstructionSet::scalar;
#endif
}

InstructionSet widest_instruction_set() {
  for (InstructionSet set : {InstructionSet::avx512, InstructionSet::avx2}) {
    if (processor_has(set)) return set;
  }
  return InstructionSet::scalar;
}

}  // namespace libfile
