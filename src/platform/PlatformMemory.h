#pragma once

namespace platform {

/// Has the allocator give every block of `kOwnMappingBytes` or more a mapping of its own, which goes back to the system
/// when the block is freed. Decoded, drawn and encoded frames are such blocks. Left to itself, the allocator raises
/// that bound to the largest block freed so far, after which frames come from the arenas of the many threads that
/// decode, draw and encode, and what they free there stays resident. Process-wide; call before the threads start.
void KeepLargeBlocksInOwnMappings();

inline constexpr int kOwnMappingBytes = 1 << 20;

} // namespace platform
