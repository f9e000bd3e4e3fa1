// The commands that edit keyframed properties.

#include "clipmodel/StreamIO.h"
#include "editing/KeyPlace.h"
#include "editing/U7Cutter.h"
#include "editing/commands/U7AnimPropChangeCommand.h"
#include "editing/commands/U7AnimPropChangeKeyTimeCommand.h"
#include "editing/commands/U7AnimPropKeyCommand.h"
#include "editing/commands/U7AnimPropResetCommand.h"
#include "editing/commands/U7AnimPropSnapshotCommand.h"

namespace {

constexpr int kNoProperty = -1;

int IdOf(const U7AnimPropertyInterface* property)
{
    return property ? property->GetId() : kNoProperty;
}

std::vector<int> AllPropertyIds(const U7TrackClip* clip)
{
    std::vector<int> ids;
    if (clip)
        clip->ForEachAnimProperty(
            [&ids](const U7AnimPropertyInterface* property) { ids.push_back(property->GetId()); });
    return ids;
}

void Announce(U7Cutter& cutter, ClipRef& clip, bool refreshScene)
{
    if (clip.IsTopLevel())
        cutter.onClipPropertyChanged(clip.Get());
    cutter.Preview(cutter.GetCurTime());
    if (refreshScene)
        cutter.RefreshScene();
}

} // namespace

U7AnimPropChangeCommand::U7AnimPropChangeCommand(U7Cutter* cutter, U7TrackClip* clip, U7AnimPropertyInterface* property,
                                                 const U7Time& time, std::string value)
    : oldStateText(property ? property->ToString() : ""),
      m_cutter(*cutter),
      m_clip(*cutter, clip),
      m_propertyId(IdOf(property)),
      m_time(time),
      m_value(std::move(value))
{
    // An edit stays within what the property's control offers, whoever makes it.
    if (!clip || !property)
        return;
    const int offset = KeyPlace(*clip, time).offset;
    std::vector<double> current;
    for (int channel = 0; channel < property->GetChannelCount(); ++channel)
        current.push_back(property->EvaluateChannel(offset, channel));
    m_value = LimitKeyedValue(clip->ParamSpecs(), m_propertyId, m_value, current);
}

bool U7AnimPropChangeCommand::Redo()
{
    return Edit(notifyOnRedo, [this](const U7TrackClip& clip, U7AnimPropertyInterface& property) {
        m_group.Capture(m_cutter, clip);
        const KeyPlace key(clip, m_time);
        property.SetValue(key.offset, key.clipTimeMs, m_value);
    });
}

bool U7AnimPropChangeCommand::Undo()
{
    const bool undone = Edit(notifyOnUndo, [this](const U7TrackClip&, U7AnimPropertyInterface& property) {
        property.FromString(oldStateText);
    });
    m_group.Restore(m_cutter);
    return undone;
}

bool U7AnimPropChangeCommand::Edit(bool notify,
                                   const std::function<void(const U7TrackClip&, U7AnimPropertyInterface&)>& edit)
{
    U7TrackClip* clip = m_clip.Get();
    U7AnimPropertyInterface* property = clip ? clip->GetAnimProperty(m_propertyId) : nullptr;
    if (!property)
        return false;
    edit(*clip, *property);
    clip->OnAnimPropertyChanged();
    if (notify)
        Announce(m_cutter, m_clip, refreshScene);
    return true;
}

AnimPropCommand::AnimPropCommand(U7Cutter* cutter, U7TrackClip* clip, std::vector<int> ids)
    : m_ids(std::move(ids)),
      m_before(U7AnimPropSnapshotCommand::Capture(clip, m_ids)),
      m_cutter(*cutter),
      m_clip(*cutter, clip)
{
}

bool AnimPropCommand::Redo()
{
    U7TrackClip* clip = m_clip.Get();
    if (!clip)
        return false;
    // The other clips of a text group are told apart from the edited clip as it was before the edit, which a
    // caller that edited the keys directly has already changed.
    U7AnimPropSnapshotCommand::Restore(clip, m_ids, m_before);
    m_group.Capture(m_cutter, *clip);
    if (!Apply(*clip))
        return false;
    clip->OnAnimPropertyChanged();
    Announce(m_cutter, m_clip, refreshScene);
    return true;
}

bool AnimPropCommand::Undo()
{
    U7TrackClip* clip = m_clip.Get();
    if (!clip)
        return false;
    U7AnimPropSnapshotCommand::Restore(clip, m_ids, m_before);
    clip->OnAnimPropertyChanged();
    m_group.Restore(m_cutter);
    Announce(m_cutter, m_clip, refreshScene);
    return true;
}

U7AnimPropKeyCommand::U7AnimPropKeyCommand(U7Cutter* cutter, U7TrackClip* clip, U7AnimPropertyInterface* property,
                                           const U7Time& time, bool add)
    : AnimPropCommand(cutter, clip, {IdOf(property)}), m_time(time), m_add(add)
{
}

bool U7AnimPropKeyCommand::Apply(U7TrackClip& clip)
{
    U7AnimPropertyInterface* property = clip.GetAnimProperty(m_ids.front());
    if (!property || m_time < clip.GetTrackPos() || m_time > clip.GetEndPos())
        return false;
    const KeyPlace key(clip, m_time);
    m_add ? property->AddKey(key.offset, key.clipTimeMs) : property->RemoveKey(key.offset);
    return true;
}

U7AnimPropChangeKeyTimeCommand::U7AnimPropChangeKeyTimeCommand(U7Cutter* cutter, U7TrackClip* clip, const U7Time& from,
                                                               const U7Time& to)
    : AnimPropCommand(cutter, clip, AllPropertyIds(clip)), m_from(from), m_to(to)
{
}

bool U7AnimPropChangeKeyTimeCommand::Apply(U7TrackClip& clip)
{
    clip.ChangeKeyTime(m_from, m_to);
    return true;
}

U7AnimPropResetCommand::U7AnimPropResetCommand(U7Cutter* cutter, U7TrackClip* clip, std::vector<int> ids,
                                               std::vector<std::string> values)
    : AnimPropCommand(cutter, clip, std::move(ids)), m_values(std::move(values))
{
}

bool U7AnimPropResetCommand::Apply(U7TrackClip& clip)
{
    for (std::size_t i = 0; i < m_ids.size() && i < m_values.size(); ++i) {
        if (U7AnimPropertyInterface* property = clip.GetAnimProperty(m_ids[i])) {
            property->Reset();
            property->SetValue(0, clip.GetMaterialStartPos(), m_values[i]);
        }
    }
    return true;
}

U7AnimPropSnapshotCommand::U7AnimPropSnapshotCommand(U7Cutter* cutter, U7TrackClip* clip, std::vector<int> ids,
                                                     Snapshot before, Snapshot after)
    : AnimPropCommand(cutter, clip, std::move(ids)), m_after(std::move(after))
{
    m_before = std::move(before);
}

bool U7AnimPropSnapshotCommand::Apply(U7TrackClip& clip)
{
    Restore(&clip, m_ids, m_after);
    return true;
}

U7AnimPropSnapshotCommand::Snapshot U7AnimPropSnapshotCommand::Capture(U7TrackClip* clip, const std::vector<int>& ids)
{
    Snapshot snapshot(ids.size());
    for (std::size_t i = 0; clip && i < ids.size(); ++i) {
        if (const U7AnimPropertyInterface* property = clip->GetAnimProperty(ids[i])) {
            RecordStream stream(&snapshot[i]);
            property->Serialize(stream);
        }
    }
    return snapshot;
}

void U7AnimPropSnapshotCommand::Restore(U7TrackClip* clip, const std::vector<int>& ids, const Snapshot& snapshot)
{
    const std::lock_guard lock(U7Cutter::Instance().Mutex());
    for (std::size_t i = 0; clip && i < ids.size() && i < snapshot.size(); ++i) {
        if (U7AnimPropertyInterface* property = clip->GetAnimProperty(ids[i]); property && !snapshot[i].isEmpty()) {
            RecordStream stream(snapshot[i]);
            property->Deserialize(stream);
        }
    }
}
