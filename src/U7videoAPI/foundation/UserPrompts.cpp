#include "foundation/UserPrompts.h"

#include <QDebug>

UserPrompts UserPrompts::Unanswered()
{
    return {
        [](QWidget*, const QString& title, const QString& text) { qWarning().noquote() << title << text; },
        [](QWidget*, const QString&, const QString&, const QString&) { return QString(); },
        [](QWidget*, const std::function<void()>&) { return std::unique_ptr<DownloadPrompt>(); },
        [](QWidget*) { return QPointer<QObject>(); },
    };
}

UserPrompts& UserPrompts::Current()
{
    static UserPrompts prompts = Unanswered();
    return prompts;
}
