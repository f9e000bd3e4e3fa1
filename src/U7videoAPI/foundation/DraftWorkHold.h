#pragma once

#include <QObject>

#include <functional>

/// While one lives, a worker reads the draft (an export, a template being saved), and the edits of the draft that
/// arrive by themselves rather than from the user's input (a download's end, a queued call of a task) wait for it to
/// end: a modal box keeps the user's input off the draft, but not the events of its own loop. Holds may overlap; the
/// edits held go on once the last ends. Made and ended on the GUI thread.
class DraftWorkHold {
public:
    DraftWorkHold();
    ~DraftWorkHold();
    Q_DISABLE_COPY_MOVE(DraftWorkHold)

    /// Whether any hold lives.
    static bool Active();

    /// Runs `edit` at once when no hold lives; otherwise, in the order they came, from the event loop once the last
    /// hold has ended, unless `context` is gone by then. Called on the GUI thread.
    static void WhenFree(QObject* context, std::function<void()> edit);
};
