#pragma once

#include <QString>

#include <functional>

class QWidget;

/// How the engine's file helpers talk to the user: Qt's standard dialogs, until the application or a test puts its
/// own in their place. GUI thread only.
struct UserPrompts {
    std::function<void(QWidget* parent, const QString& title, const QString& text)> warn;
    /// Empty when the user cancels.
    std::function<QString(QWidget* parent, const QString& caption, const QString& name, const QString& filter)>
        askSavePath;

    static UserPrompts& Current();
};
