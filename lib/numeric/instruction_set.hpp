// The instruction sets that the batched kernels are built for, chosen at run
// time. Every set gives the same bits; only the speed differs.
#pragma once

namespace libfile {

enum class InstructionSet { scalar, avx2, avx512 };

// True when the processor runs `set` (always for scalar).
bool processor_has(InstructionSet set);

// The widest set the processor runs.
InstructionSet widest_instruction_set();

}  // namespace libfile
