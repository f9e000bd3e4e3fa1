#pragma once

#include "clips/SpeedCurve.h"
#include "editing/commands/RetimeCommand.h"

#include <optional>

/// Gives a video clip a speed curve; no samples switch the curve off.
class U7VideoSpeedCurveCommand : public RetimeCommand {
public:
    U7VideoSpeedCurveCommand(U7Cutter* cutter, U7VideoClip* clip);

    void SetCurveData(SpeedCurveType type, SpeedCurvePoints points, std::vector<SpeedCurveSampleData> samples);
    /// The curve that undo returns to, where a live drag has changed the clip already.
    void SetBakCurveData(SpeedCurveType type, SpeedCurvePoints points, std::vector<SpeedCurveSampleData> samples);

    bool DoIt() override;

private:
    struct Curve {
        SpeedCurveType type = SpeedCurveType::None;
        SpeedCurvePoints points;
        std::vector<SpeedCurveSampleData> samples;

        void ApplyTo(U7VideoClip& clip) const;
    };

    bool Retime(U7TrackClip& clip) override;

    Curve m_curve;
    std::optional<Curve> m_backup;
};
