#pragma once

#include "api/CallOutcome.h"
#include "api/CloudRecords.h"

#include <QList>

#include <set>
#include <vector>

class U7VideoHttpCall;

namespace cloud {

/// What a face swap's submission was answered with: the call's outcome, and the new job's id and process code, which
/// a refusal may give too (an id of 0 or less names no job).
struct FaceSwapSubmission {
    CallOutcome call;
    int id = 0;
    QString processCode;

    bool operator==(const FaceSwapSubmission&) const = default;
};

/// The calls of the media-processing jobs (face swap, super-resolution, erasing a region) and of the digital humans
/// that answer with a record at once. Each waits for its reply on the calling thread, as the blocking client does; a
/// value that borrows the client, which outlives it.
class MediaProcessClient {
public:
    explicit MediaProcessClient(U7VideoHttpCall& http) : m_http(http) {}

    /// Swaps the face in the video for the one in the picture; each is an uploaded resource's id. Answered to this
    /// caller alone, an expired login too.
    FaceSwapSubmission SubmitFaceSwap(const QString& token, int videoId, int coverId, int faceId) const;
    /// Erases the box from the input's range. `input` is a resource id or an address, and `cover` the cover's id.
    MediaProcessJobInfo SubmitErase(const QString& token, const QString& input, const QString& cover, qint64 startMs,
                                    qint64 endMs, const QList<int>& box, const QList<int>& frameSize,
                                    int isSubtitles) const;
    /// The state of one job; after a refusal or without a reply, the record names no job.
    MediaProcessJobInfo Info(int id, const QString& token) const;
    /// One page of the user's jobs of one kind.
    MediaProcessList List(const QString& token, const QString& processType, int page, int pageSize,
                          int isSubtitles) const;
    DeletionOutcome Delete(const QString& token, int id) const;

    /// One page of the user's digital humans.
    GenerationHistory<DigitalHumanGenerateInfo> DigitalHumans(const QString& token, int page, int pageSize) const;
    /// The states of those digital humans, in the reply's order; none without a reply.
    std::vector<DigitalHumanGenerateInfo> DigitalHumanStates(const QString& token, const std::set<int>& ids) const;
    /// One page of the presenters that the service offers.
    DigitalHumanPresetPage Presenters(int page, int pageSize) const;
    DeletionOutcome DeleteDigitalHuman(const QString& token, const QString& generateCode) const;

private:
    U7VideoHttpCall& m_http;
};

} // namespace cloud
