/*
 * Keeps a reference to one clip along with the operation and the attribute's name, type, flag and
 * value, so that the edit can be applied from the command alone. Playback goes on while it runs.
 */
#pragma once

#include "clipmodel/CustomizeAttrManager.h"
#include "editing/commands/TimelineCommand.h"

/// Adds a custom attribute to a clip, or removes those of that name.
class U7ClipCustomAttrCommand : public TimelineCommand {
public:
    enum class OpType { Add, Remove };

    U7ClipCustomAttrCommand(U7Cutter* cutter, U7TrackClip* clip, OpType op, const QString& name,
                            CustomizeAttrManager::AttrType type, bool flag, const QString& value);

private:
    bool Apply(TimelineEditor& editor) override;
    bool StopsPlayback() const override { return false; }
    void Announce() override;

    ClipRef m_clip;
    OpType m_op;
    QString m_name;
    CustomizeAttrManager::AttrType m_type;
    bool m_flag;
    QString m_value;
};
