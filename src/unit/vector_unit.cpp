// SPDX-License-Identifier: MIT
#include "unit/vector_unit.hpp"

namespace ctof {

bool wide_lanes_at_hand() noexcept {
#if CTOF_WIDE_WAY
    // Before any other use of the processor's description, which may come
    // first from a static initialiser, as the stages' choices are.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}

} // namespace ctof
