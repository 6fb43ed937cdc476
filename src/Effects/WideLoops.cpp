/*
 * Tells callers whether to take the AVX2 loops: the processor is asked once, while the switch is
 * read at every call.
 */
#include "Effects/WideLoops.h"

namespace KV::WideLoops
{

namespace
{
bool gUse = true;
}

bool Enabled()
{
#if defined(TILVAN_WIDE_LOOPS)
    static const bool available = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0);
    return available && gUse;
#else
    return false;
#endif
}

void Use(bool use)
{
    gUse = use;
}

} // namespace KV::WideLoops
