#pragma once

#include "convert/U7VideoProxyManager.h"
#include "foundation/U7Time.h"

#include <QSize>

#include <atomic>

class U7PreviewScene;

/// While it lives, the engine is set up for export: frames are drawn at the export's size, clips decode their
/// originals, and nothing is previewed or autosaved. The draft keeps its canvas, because stickers, masks, crops and
/// text styles are measured in its pixels. Made and ended on the thread that takes the export's steps, the GUI thread
/// or a worker: what it changes (the play thread's state, the play position, the autosave's hold) is each kept under a
/// lock of its own or atomic.
class ExportStage {
public:
    ExportStage(U7PreviewScene& scene, QSize size);
    ~ExportStage();
    Q_DISABLE_COPY_MOVE(ExportStage)

    /// Whether frames can be drawn: the output is bound, here first where it was to be bound on the first frame, and
    /// set up for the export as the stage's start sets up one that was bound already. A film whose every frame goes
    /// to the encoder as decoded never asks.
    bool ReadyToDraw();
    /// False when playback was still drawing the draft when the time to wait for it ran out, or could not be waited
    /// for: the film's frames would then be drawn with clips placed as playback placed them, so none may be made.
    bool PlaybackLeft() const { return m_playbackLeft; }
    /// Whether any stage lives: the draft is then in a passing state, which the autosave leaves alone. Any thread.
    static bool AnyLive() { return s_live > 0; }

private:
    static inline std::atomic<int> s_live = 0;

    U7PreviewScene& m_scene;
    QSize m_size;
    U7VideoProxyManager::OriginalsOnly m_originalsOnly;
    bool m_wasSuspended;
    U7Time m_playTime;
    bool m_playbackLeft = false;
};
