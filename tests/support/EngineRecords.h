#pragma once

#include <ostream>
#include <string>

class U7TrackClip;

namespace test {

/// A clip's stream record and scene record, each as a digest of its bytes, with what changes from run to run written
/// in one form: the clip's id, and the scratch and temporary folders that the paths of its files begin with.
struct RecordDigests {
    bool operator==(const RecordDigests&) const = default;

    std::string stream;
    std::string scene;
};

/// With VELDRA_SHOW_RECORDS set, also prints both records under `name`, and the digests as a table's row.
RecordDigests DigestRecords(const U7TrackClip& clip, const std::string& name);

inline void PrintTo(const RecordDigests& digests, std::ostream* out)
{
    *out << "{\"" << digests.stream << "\", \"" << digests.scene << "\"}";
}

} // namespace test
