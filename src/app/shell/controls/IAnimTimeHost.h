#pragma once

#include <string>

class U7AnimPropertyInterface;
class U7CommandBase;
class U7Cutter;
class U7Time;
class U7TrackClip;

/// Relates the play head to the frames of an animated object, and makes the commands that edit its keyframes.
/// A command is the caller's until it is handed to the undo manager; null means that none can be made.
class IAnimTimeHost {
public:
    virtual ~IAnimTimeHost() = default;

    virtual int GetFrameOffset(const U7Time& time) const = 0;
    /// Moves the play head.
    virtual void SeekToFrame(int frameOffset) = 0;
    virtual U7TrackClip* GetTrackClip() const { return nullptr; }
    virtual U7CommandBase* CreateKeyCommand(U7Cutter* cutter, U7AnimPropertyInterface* property, const U7Time& time,
                                            bool add) = 0;
    virtual U7CommandBase* CreateChangeCommand(U7Cutter* cutter, U7AnimPropertyInterface* property, const U7Time& time,
                                               const std::string& value) = 0;
};
