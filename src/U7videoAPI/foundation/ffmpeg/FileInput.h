#pragma once

#include "foundation/ffmpeg/Handles.h"

#include <QString>

#include <memory>

namespace u7video::av {

/// The reading end of a local medium for FFmpeg: a descriptor of the program's own, opened so that it cannot wait
/// (what is not a regular file is refused), read at positions of its own, so that no second open by name ever meets
/// another file there. The media files that the process holds open at once are bounded in number, however many clips
/// a draft stacks: the one read longest ago gives its descriptor back, and opens again at its next read, as the same
/// file or not at all. Any thread; each one by one thread at a time.
class FileInput {
public:
    /// How many media files stay open at once, beyond those being read at this moment.
    static constexpr std::size_t kMostOpenFiles = 128;

    struct Closer {
        void operator()(AVIOContext* context) const;
    };
    using Pointer = std::unique_ptr<AVIOContext, Closer>;

    /// Null for what is not a regular file, as for one that is missing.
    static Pointer Open(const QString& path);
};

} // namespace u7video::av
