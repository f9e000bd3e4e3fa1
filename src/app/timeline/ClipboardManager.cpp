/*
 * Turns clips and transitions into bytes on the system clipboard and hands them back for pasting.
 * Each copy is written twice, in a full format and in an older one without label colours and
 * transitions, and pasting prefers the full one. The manager keeps no state of its own: the
 * clipboard is asked anew each time.
 */
#include "timeline/ClipboardManager.h"

#include "clipmodel/StreamIO.h"
#include "clipmodel/U7Track.h"
#include "clipmodel/U7TrackClip.h"
#include "editing/MaterialRecord.h"
#include "editing/TransitionRecord.h"
#include "editing/commands/U7PasteClipCommand.h"
#include "plugins/U7Transition.h"
#include "timeline/TimelineCalls.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

// The order of the fields is the format: a count, then for each clip its material, the optional
// colour and the clip itself. Nothing in the stream tells whether colours are there, so a reader
// must know the version.
void WriteClips(QDataStream& stream, const std::vector<U7TrackClip*>& clips, bool withLabelColor)
{
    stream << static_cast<qint32>(clips.size());
    for (const U7TrackClip* clip : clips) {
        MaterialRecord::Write(stream, clip->GetMaterial());
        if (withLabelColor)
            stream << static_cast<qint32>(clip->GetUserLabelColor());
        clip->serialize(stream);
    }
}

void WriteTransitions(QDataStream& stream, const std::vector<const U7Transition*>& transitions)
{
    stream << static_cast<qint32>(transitions.size());
    for (const U7Transition* transition : transitions) {
        const TransitionRecord record = TransitionRecord::Of(*transition);
        // A transition is identified by its track's index and its first clip's start, since a
        // pointer would mean nothing in another process.
        stream << static_cast<qint32>(transition->GetTrack()->GetIndex())
               << static_cast<qint64>(transition->FirstTrackClip()->GetTrackPos().toNormalTime())
               << static_cast<qint64>(record.length);
        MaterialRecord::Write(stream, record.material);
        stream << static_cast<qint32>(record.parameters.size());
        for (const auto& [key, value] : record.parameters)
            stream << QString::fromStdString(key) << QString::fromStdString(value);
    }
}

/// The given ones first. A transition between two copied clips goes with them, chosen or not.
std::vector<const U7Transition*> TransitionsBetween(const std::vector<U7TrackClip*>& clips,
                                                    std::vector<U7Transition*> transitions)
{
    const std::set<const U7TrackClip*> copied(clips.begin(), clips.end());
    // May add nulls and transitions that were chosen as well; the loop below drops both.
    for (const U7TrackClip* clip : clips)
        transitions.push_back(clip->GetTransition(false));
    std::vector<const U7Transition*> kept;
    for (const U7Transition* each : transitions) {
        // The null test must stay first. If clips A and B are copied, their transition is kept
        // once; with A alone it is dropped.
        if (each && each->GetTrack() && copied.contains(each->FirstTrackClip()) &&
            copied.contains(each->SecondTrackClip()) && std::ranges::find(kept, each) == kept.end())
            kept.push_back(each);
    }
    return kept;
}

} // namespace

ClipboardManager* ClipboardManager::GetInstance()
{
    static ClipboardManager instance;
    return &instance;
}

void ClipboardManager::copyObjects(const std::vector<U7TrackClip*>& clips,
                                   const std::vector<U7Transition*>& transitions)
{
    QByteArray current;
    QByteArray legacy;
    {
        // Held over both writes, so that the two formats describe the same state of the draft, and
        // released before the clipboard is touched.
        const std::lock_guard lock(timeline::Cutter().Mutex());
        RecordStream currentStream(&current);
        WriteClips(currentStream, clips, true);
        WriteTransitions(currentStream, TransitionsBetween(clips, transitions));
        RecordStream legacyStream(&legacy);
        WriteClips(legacyStream, clips, false);
    }
    auto* data = new QMimeData;
    data->setData(MIME_TYPE_V2, current);
    data->setData(MIME_TYPE, legacy);
    // The clipboard takes ownership of the data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

int ClipboardManager::pasteFormatVersion() const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return 0;
    // A copy made here carries both formats and so counts as 2.
    return data->hasFormat(MIME_TYPE_V2) ? 2 : data->hasFormat(MIME_TYPE) ? 1 : 0;
}

QByteArray ClipboardManager::pasteableData() const
{
    const int version = pasteFormatVersion();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return version == 0 || !data ? QByteArray() : data->data(version == 2 ? MIME_TYPE_V2 : MIME_TYPE);
}

bool ClipboardManager::Paste() const
{
    // Without clips on the clipboard, no command is created.
    return canPaste() &&
           timeline::Run(new U7PasteClipCommand(&timeline::Cutter(), pasteableData(), pasteFormatVersion()));
}
