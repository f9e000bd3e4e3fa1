/*
 * Forwards the timeline's requests to the editor's singletons: commands to the command manager,
 * seeking and frames to the controller, playback state and prompts to the cutter, and usage events
 * to the statistics services. It keeps no state beyond a fixed table of clip kinds. Two helpers
 * serve context menus: entries are added first, and dead submenus are greyed out once the menu is
 * filled.
 */
#include "timeline/TimelineCalls.h"

#include "clipmodel/U7TrackClip.h"
#include "editing/U7CommandManager.h"
#include "services/EventLog.h"
#include "services/UsageStatisticsUtil.h"
#include "shell/U7Controller.h"

#include <QMenu>

#include <algorithm>
#include <map>

namespace timeline {

bool Run(U7CommandBase* command)
{
    return U7CommandManager::Instance()->CallCommand(command);
}

bool IsPlaying()
{
    return Cutter().IsPlaying() && !Cutter().IsPause();
}

void Seek(const U7Time& time)
{
    // Past the end the monitor would show nothing; at the end, what is added at the play head follows the film.
    Cutter().StopIfPlaying();
    // Holds the time within the film: with a length of 10 s, a request for 12 s goes to 10 s and
    // one before the start to 0.
    U7Controller::GetU7Controller()->PreviewCutter(std::clamp(time, U7Time(), Cutter().GetTimeLength()));
}

void ShowCurrentFrame()
{
    U7Controller* controller = U7Controller::GetU7Controller();
    // A running draft is left alone, but a previewed material gives way to the draft's frame even
    // then.
    if (controller->IsPreviewingMaterial() || !IsPlaying())
        controller->PreviewCutter(Cutter().GetCurTime());
}

void Prompt(const QString& text)
{
    Q_EMIT Cutter().timelinePrompt(text);
}

void ReportUse(const char* feature)
{
    UsageStatisticsUtil::GetInstance().submitUseData(feature);
}

void ReportEvent(const char* name, const QJsonObject& parameters)
{
    EventLog::GetInstance().submitEventWithParams(name, parameters);
}

void ReportClipEvent(const char* name, const U7TrackClip& clip, QJsonObject parameters)
{
    static const std::map<ResourceType, const char*> kKinds = {
        {ResourceType::Video, "video"},   {ResourceType::Audio, "audio"},
        {ResourceType::Decal, "decal"},   {ResourceType::Text, "text"},
        {ResourceType::Filter, "filter"}, {ResourceType::Template, "template"},
        {ResourceType::Effect, "effect"}, {ResourceType::Decoratedletter, "decorated_letter"},
    };
    const auto kind = kKinds.find(clip.GetType());
    // Replaces a clip_type the caller may have set; the parameters are a copy, so the caller's
    // object keeps its own.
    parameters["clip_type"] = kind == kKinds.end() ? "other" : kind->second;
    ReportEvent(name, parameters);
}

QAction* AddEntry(QMenu* menu, const QString& text, const QObject* context, std::function<void()> action, bool enabled,
                  const QString& keys)
{
    QAction* entry = menu->addAction(text);
    entry->setEnabled(enabled);
    entry->setShortcut(QKeySequence(keys));
    entry->setShortcutVisibleInContextMenu(true);
    QObject::connect(entry, &QAction::triggered, context, std::move(action));
    return entry;
}

void DisableDeadSubMenus(QMenu* menu)
{
    for (QAction* entry : menu->actions()) {
        QMenu* subMenu = entry->menu();
        if (!subMenu || subMenu->isEmpty())
            continue;
        // Depth first, so that an inner submenu greyed out here already counts as disabled when
        // its parent is judged.
        DisableDeadSubMenus(subMenu);
        if (std::ranges::none_of(subMenu->actions(), &QAction::isEnabled))
            entry->setEnabled(false);
    }
}

} // namespace timeline
