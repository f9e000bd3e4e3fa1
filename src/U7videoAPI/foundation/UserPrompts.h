#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

/// What the user sees of a download that a caller waits for: on show from when it is made, gone when destroyed.
/// GUI thread.
class DownloadPrompt {
public:
    virtual ~DownloadPrompt() = default;
    /// A total of 0 or less is not known yet; a percent may run past 100 when the server's length was wrong.
    virtual void ShowProgress(std::int64_t received, std::int64_t total, int percent) = 0;
};

/// How the engine's file helpers talk to the user. The engine itself has no windows: until the application or a test
/// puts its own in their place, a warning is only logged, a save path is never chosen (so nothing is saved) and a
/// download shows nothing. GUI thread only.
struct UserPrompts {
    std::function<void(QWidget* parent, const QString& title, const QString& text)> warn;
    /// Empty when the user cancels.
    std::function<QString(QWidget* parent, const QString& caption, const QString& name, const QString& filter)>
        askSavePath;
    /// Shows a download's progress with a way to cancel it, which calls `cancel`; null shows nothing.
    std::function<std::unique_ptr<DownloadPrompt>(QWidget* parent, std::function<void()> cancel)> showDownload;
    /// Watches a window that work holding it may outlive: the answer turns null when the window goes. Null at once
    /// where there are no windows to watch.
    std::function<QPointer<QObject>(QWidget* window)> watch;
    /// Runs `work`, which waits for the service, on a worker and returns once it has ended, while a busy box with
    /// `text` is on show in a modal loop of its own, so that the window goes on meanwhile. Cancelling the box ends the
    /// work's running waits as failures. Null: the caller waits for the worker, running none of its events, as an
    /// engine without an application has no window to keep going.
    std::function<void(const QString& text, const std::function<void()>& work)> waitBehindBox;

    /// Through `waitBehindBox`, or as its null says.
    static void WaitBehindBox(const QString& text, const std::function<void()>& work);

    static UserPrompts& Current();
    /// What an engine without an application answers: the prompts that `Current` starts with.
    static UserPrompts Unanswered();
};
