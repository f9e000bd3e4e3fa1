#pragma once

#include <QtGlobal>

/// While one lives, the user's clicks, keys, wheel turns and drops go nowhere, and the busy cursor shows: an edit that
/// waits for something to arrive (a file, an answer) before it goes on keeps the window painting without letting the
/// user start another edit in the middle of it. Holds may overlap; the input comes back when the last ends. Made and
/// ended on the GUI thread; without an application it holds nothing.
class UserInputHold {
public:
    UserInputHold();
    ~UserInputHold();
    Q_DISABLE_COPY_MOVE(UserInputHold)

    /// Whether any hold lives.
    static bool Active();
};
