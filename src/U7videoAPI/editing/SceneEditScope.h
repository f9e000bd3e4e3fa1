#pragma once

#include "editing/U7Cutter.h"

/// Marks one edit of the open draft on the GUI thread. It holds the scene lock, so no frame sees the
/// edit half done, and puts off the preview and `updateScene`, which follow once when the outermost
/// scope ends.
/// The undo manager opens one for every command; open one to change a clip outside a command.
class SceneEditScope {
public:
    explicit SceneEditScope(U7Cutter& cutter) : m_cutter(cutter) { m_cutter.BeginEdit(); }
    ~SceneEditScope() { m_cutter.EndEdit(); }
    SceneEditScope(const SceneEditScope&) = delete;
    SceneEditScope& operator=(const SceneEditScope&) = delete;

private:
    U7Cutter& m_cutter;
};
