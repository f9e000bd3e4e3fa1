#pragma once

#include "clipmodel/U7Track.h"
#include "clipmodel/U7TrackClip.h"
#include "editing/U7Cutter.h"

#include <QImage>

#include <memory>
#include <string>

class ImageRingBuffer;
class U7CommandBase;
struct SceneDocument;

namespace test {

constexpr U7Time Frame(std::int64_t frame)
{
    return U7Time::FromFrame(frame);
}

/// The engine, started, with a new and empty draft open. It has no output until a test asks for one with
/// `draft->InitializeOutput(nullptr)`.
class Draft {
public:
    static constexpr int kNewTrack = -1;

    Draft();
    ~Draft();
    Q_DISABLE_COPY_MOVE(Draft)

    static U7Cutter* Cutter() { return &U7Cutter::Instance(); }
    U7Cutter* operator->() const { return Cutter(); }

    /// Adds a clip as the user does, and returns it; null when that is refused. The first picture of a
    /// draft starts at 0 whatever the time, and a first video may turn the canvas upright.
    U7TrackClip* Add(const U7Material& material, const U7Time& time = {}, int track = kNewTrack);
    /// A video, sound or picture file.
    U7TrackClip* Add(const QString& path, const U7Time& time = {}, int track = kNewTrack);
    U7TrackClip* AddText(const QString& text, const U7Time& time = {}, int track = kNewTrack);
    /// The built-in fade between the clip and the next; null when that is refused.
    U7Transition* AddFade(U7TrackClip* clip);
    /// The built-in transition of that name between the clip and the next; null when that is refused.
    U7Transition* AddTransition(U7TrackClip* clip, const QString& name);
    /// Sets parameters of a clip as one undo step.
    void Set(U7TrackClip* clip, const ParamMap& parameters);

    bool Run(U7CommandBase* command);
    void Undo();
    void Redo();

    /// The document that a save would write, with the scenes of its template clips. Ids are blanked. Of whichever
    /// draft is open.
    static std::string Saved();
    /// The timeline in frames, such as "0-60 ~ 60-90 | 10-40": tracks apart by "|", transitions as "~".
    static std::string Layout();

    /// A ring that holds one still of the canvas, for the play thread to draw into.
    std::shared_ptr<ImageRingBuffer> StillRing() const;
    /// The still that the ring holds once the play thread's requests are done; null when it holds none.
    QImage TakeStill(ImageRingBuffer& ring) const;
    /// The still of the draft at `time`, as the monitor asks for it.
    QImage Still(const U7Time& time) const;

protected:
    /// For when someone else starts and stops the engine.
    struct EngineRuns {};
    explicit Draft(EngineRuns);

private:
    bool m_ownsEngine = true;
};

/// Keeps `content`, with no media packed, as the draft's own copy of the scene of the template clip that is the
/// `clip`th of the track whose index is `track`, which the draft reads when it opens. False when it cannot be written.
bool KeepTemplateClipContent(const QString& draftFolder, int track, int clip, const SceneDocument& content);

} // namespace test
