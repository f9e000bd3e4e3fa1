#pragma once

namespace platform {

/// Has the allocator give every block of `kOwnMappingBytes` or more a mapping of its own, which goes back to the system
/// when the block is freed. Decoded, drawn and encoded frames are such blocks. Left to itself, the allocator raises
/// that bound to the largest block freed so far, after which frames come from the arenas of the many threads that
/// decode, draw and encode, and what they free there stays resident. Process-wide; call before the threads start.
void KeepLargeBlocksInOwnMappings();

inline constexpr int kOwnMappingBytes = 1 << 20;

/// Gives what the allocator holds freed back to the system, so that the process shrinks after a large draft has closed
/// or an export has ended rather than keeping its largest size for the rest of the day. On a thread of its own, as a
/// heap of gigabytes takes a quarter of a second a gigabyte or so; asks made meanwhile are met by one more pass. Any
/// thread.
void GiveBackFreedMemory();

} // namespace platform
