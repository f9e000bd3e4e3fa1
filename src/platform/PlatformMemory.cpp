#include "PlatformMemory.h"

#include <malloc.h>

namespace platform {

void KeepLargeBlocksInOwnMappings()
{
    // Setting the bound also ends its growth.
    mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
}

} // namespace platform
