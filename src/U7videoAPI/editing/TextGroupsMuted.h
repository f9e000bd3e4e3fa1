#pragma once

#include "text/U7TextGroupManager.h"

#include <QtGlobal>

/// While one lives, a text clip that is given parameters does not pass them on to the rest of its group.
/// For restoring stored clips, each of which has its own. GUI thread.
class TextGroupsMuted {
public:
    TextGroupsMuted() { U7TextGroupManager::GetInstance()->IsLoading(++s_depth > 0); }
    ~TextGroupsMuted() { U7TextGroupManager::GetInstance()->IsLoading(--s_depth > 0); }
    Q_DISABLE_COPY_MOVE(TextGroupsMuted)

private:
    static inline int s_depth = 0;
};
