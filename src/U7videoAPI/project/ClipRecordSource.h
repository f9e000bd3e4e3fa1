#pragma once

#include <cstddef>

struct ClipData;

/// The clip records of a document whose tracks were read without them, handed over one at a time while the clips are
/// made. Each clip is then made while its record is still in the cache, and the next record is read into the memory
/// that the one before has just given back. Used by one load, on its thread.
class ClipRecordSource {
public:
    virtual ~ClipRecordSource() = default;

    /// The next record of the document's track at that place, valid until the next call; null after its last, and
    /// from the first record that cannot be read on.
    virtual ClipData* Next(std::size_t track) = 0;
    /// Whether a record could not be read. The load then stops, and what it made is undone.
    virtual bool Failed() const = 0;
};
