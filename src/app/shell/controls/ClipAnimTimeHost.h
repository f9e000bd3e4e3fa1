#pragma once

#include "shell/controls/IAnimTimeHost.h"

/// The time of one clip, which may be null and must outlive its use. A time outside the clip is its nearest frame.
class ClipAnimTimeHost final : public IAnimTimeHost {
public:
    explicit ClipAnimTimeHost(U7TrackClip* clip) : m_clip(clip) {}

    int GetFrameOffset(const U7Time& time) const override;
    void SeekToFrame(int frameOffset) override;
    U7TrackClip* GetTrackClip() const override { return m_clip; }
    U7CommandBase* CreateKeyCommand(U7Cutter* cutter, U7AnimPropertyInterface* property, const U7Time& time,
                                    bool add) override;
    U7CommandBase* CreateChangeCommand(U7Cutter* cutter, U7AnimPropertyInterface* property, const U7Time& time,
                                       const std::string& value) override;

private:
    U7TrackClip* m_clip;
};
