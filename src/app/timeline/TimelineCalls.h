#pragma once

#include "editing/U7Cutter.h"

#include <QJsonObject>

#include <functional>

class QAction;
class QMenu;
class U7CommandBase;

/// What every part of the timeline asks of the editor around it. GUI thread.
namespace timeline {

inline U7Cutter& Cutter()
{
    return U7Cutter::Instance();
}

/// Takes the command. False when it changed nothing.
bool Run(U7CommandBase* command);
bool IsPlaying();
/// Stops playback and moves the play head, no further than the film's end.
void Seek(const U7Time& time);
/// Has the monitor show the draft's current frame.
void ShowCurrentFrame();
void Prompt(const QString& text);

void ReportUse(const char* feature);
void ReportEvent(const char* name, const QJsonObject& parameters);
/// Adds the clip's kind to the parameters.
void ReportClipEvent(const char* name, const U7TrackClip& clip, QJsonObject parameters = {});

/// An entry that does nothing once `context` is gone. `keys` only label it: the shortcuts are the window's.
QAction* AddEntry(QMenu* menu, const QString& text, const QObject* context, std::function<void()> action,
                  bool enabled = true, const QString& keys = {});
/// Greys out the submenus in which nothing can be chosen.
void DisableDeadSubMenus(QMenu* menu);

} // namespace timeline
