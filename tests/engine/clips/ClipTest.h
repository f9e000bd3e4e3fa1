#pragma once

#include "clipmodel/StreamIO.h"
#include "support/Draft.h"
#include "support/Media.h"
#include "support/Sandbox.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

inline void PrintTo(const U7Time& time, std::ostream* out)
{
    *out << "frame " << time.frameNum();
}

using test::Frame;

inline ParamMap FullMap(const U7TrackClip& clip)
{
    ParamMap params;
    clip.GetParameters(params, false);
    return params;
}

/// Edits a clip as a property page does: its whole map goes back with some keys changed.
inline void Edit(U7TrackClip& clip, ParamMap changes)
{
    changes.merge(FullMap(clip));
    clip.SetParameters(changes);
}

inline void AddKey(U7TrackClip& clip, int propertyId, int offset)
{
    clip.GetAnimProperty(propertyId)->AddKey(offset, clip.ConvertToClipTime(clip.GetTrackPos() + Frame(offset)));
}

/// Three numbered frames: `first` for 100 ms, `first` + 1 for 300 ms and `first` + 4 for 100 ms.
QString MakeGif(const QString& name, int first = 0);
/// A 360 x 640 template of 3 s: a video with sound in slot (0, 0), a picture in slot (0, 1), and music. The two media
/// files of the slots have the same name.
QString MakeTemplate(const QString& name, int pictureNumber = 77);

/// The running engine with a new draft open.
class ClipTest : public testing::Test {
protected:
    static constexpr U7PreviewSetting kCanvas{};

    ClipTest();

    /// Onto a new track of the draft.
    template <class Kind = U7TrackClip>
    Kind& Add(ResourceType type, const QString& path, U7Time position = {})
    {
        return dynamic_cast<Kind&>(AddClip(type, path, position));
    }

    /// Saves the draft, restarts the engine, opens the draft again and returns the clip's successor.
    template <class Kind>
    Kind& Reopened(const Kind& clip, const std::function<void()>& whileClosed = {})
    {
        return dynamic_cast<Kind&>(Reopen(clip.GetIDString(), whileClosed));
    }

    test::Draft m_draft;

private:
    U7TrackClip& AddClip(ResourceType type, const QString& path, U7Time position);
    U7TrackClip& Reopen(const QString& clipId, const std::function<void()>& whileClosed);
};
