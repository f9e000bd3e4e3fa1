#pragma once

#include "clipmodel/U7TrackClip.h"
#include "media/U7VideoProxyManager.h"

#include <QSize>

class U7Cutter;

/// While it lives, the draft is set up for export: its canvas has the export's size, clips decode their originals,
/// and nothing is previewed or autosaved. Afterwards the draft is exactly as it was. GUI thread.
class ExportStage {
public:
    ExportStage(U7Cutter& cutter, QSize size);
    ~ExportStage();
    Q_DISABLE_COPY_MOVE(ExportStage)

private:
    /// A change of canvas rounds positions to whole pixels, so changing back would not undo it.
    struct Placement {
        QString clipId;
        U7Vector2AnimProperty position;
    };

    U7Cutter& m_cutter;
    U7VideoProxyManager::OriginalsOnly m_originalsOnly;
    bool m_wasSuspended;
    U7Time m_playTime;
    QSize m_canvas;
    std::vector<Placement> m_placements;
};
