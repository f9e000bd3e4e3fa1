#pragma once

#include "foundation/U7Time.h"

#include <QTimer>

#include <vector>

class RoundMenu;
class U7MarkableClip;
class U7TrackClip;

/// The manual marks and the beat markers of one video or sound clip: their pins, their menus and the beat detection.
/// Owned by the clip's item.
class ClipMarks : public QObject {
    Q_OBJECT

public:
    struct Pin {
        bool isBeat;
        U7Time time;
        /// The mark's own time, in milliseconds of the material.
        std::int64_t position;
        QString label;

        QString ToolTip() const;
        bool operator==(const Pin&) const = default;
    };

    ClipMarks(U7TrackClip& clip, U7MarkableClip& marks);

    /// Those that lie on the clip. Where two overlap, the later one is on top.
    std::vector<Pin> Pins() const;
    void AddPinActions(RoundMenu* menu, const Pin& pin);
    void AddBeatMarkerActions(RoundMenu* menu);

private:
    void startAutoBeatDetection(int mode);
    /// Waits for the scan of the clip's sound.
    void finishAutoBeatDetection();
    std::vector<U7Time> DetectBeats() const;

    U7TrackClip& m_clip;
    U7MarkableClip& m_marks;
    QTimer m_pollTimer;
    int m_beatMode = 1;
};
