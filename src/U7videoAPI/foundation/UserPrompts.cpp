#include "foundation/UserPrompts.h"

#include "foundation/WorkQueue.h"

#include <QDebug>

UserPrompts UserPrompts::Unanswered()
{
    return {
        [](QWidget*, const QString& title, const QString& text) { qWarning().noquote() << title << text; },
        [](QWidget*, const QString&, const QString&, const QString&) { return QString(); },
        [](QWidget*, const std::function<void()>&) { return std::unique_ptr<DownloadPrompt>(); },
        [](QWidget*) { return QPointer<QObject>(); },
        {},
    };
}

void UserPrompts::WaitBehindBox(const QString& text, const std::function<void()>& work)
{
    if (const auto& wait = Current().waitBehindBox)
        return wait(text, work);
    // A worker of a queue, whose thread Qt knows, so that the work's requests keep their time limits.
    WorkQueue worker(1);
    worker.Run(work);
    worker.WaitForIdle();
}

UserPrompts& UserPrompts::Current()
{
    static UserPrompts prompts = Unanswered();
    return prompts;
}
