#pragma once

#include "clips/VisualParams.h"
#include "properties/ClipPage.h"
#include "properties/video/adjust/AdjustSwitch.h"

class ColorWheel;
class PchipCurveEditor;
class QButtonGroup;
class QLabel;

/// The sub pages of the colour adjustment tab (`VideoAdjustPropertySub`), each bound to every selected clip. Puts
/// their ids into the panel's page table, by which the hosts know that the tab has them. GUI thread.
void RegisterVideoAdjustPages();

/// The nine adjustments that the picture shows (temperature to black), as -100 to 100, with reset and with
/// applying one clip's whole look to every other clip.
class VideoAdjustBasePage : public ClipPage {
    Q_OBJECT

public:
    explicit VideoAdjustBasePage(QWidget* parent = nullptr);

private:
    void Reset();
    void ApplyToAll();
};

/// Hue, saturation and lightness shifts of the eight hue bands, one band shown at a time.
class VideoAdjustHslPage : public ClipPage {
    Q_OBJECT

public:
    explicit VideoAdjustHslPage(QWidget* parent = nullptr);

private:
    void OnBound() override { m_switch.Finish(); }
    void ShowBand(int band);

    AdjustSwitch m_switch{VisualParam::kHslEnableKey};
    QButtonGroup* m_bands;
    std::vector<QWidget*> m_rows;
};

/// The luma, red, green and blue curves, one shown at a time in the point editor.
class VideoAdjustCurvePage : public ClipPage {
    Q_OBJECT

public:
    explicit VideoAdjustCurvePage(QWidget* parent = nullptr);

private:
    void OnBound() override;
    void ShowCurve();
    int Channel() const;
    /// An edit turns the section on; a reset of the channel (`enable` false) leaves the switch as it is.
    void Write(const std::vector<QPointF>& points, bool record, bool enable = true);

    PchipCurveEditor* m_editor;
    QButtonGroup* m_channels;
    QLabel* m_mixed;
    /// Between the press and the release of an edit, which a reload of the editor would end.
    bool m_editing = false;
    /// Live steps of the edit have changed the clips.
    bool m_moved = false;
};

/// Shadows, midtones and highlights: a wheel of hue and saturation with a luma row each.
class VideoAdjustWheelPage : public ClipPage {
    Q_OBJECT

public:
    explicit VideoAdjustWheelPage(QWidget* parent = nullptr);

private:
    void OnBound() override;
    void AddWheel(int wheel);

    AdjustSwitch m_switch{VisualParam::kWheelEnableKey};
    /// A step of the wheel's gesture changed some clip: its release is recorded even when it ends where it began.
    bool m_moved = false;
};
