#pragma once

#include "clips/SpeedCurve.h"
#include "properties/ClipPropertyWidgetInterface.h"
#include "shell/controls/PropertyContentWidgetBase.h"

#include <QPointer>

class ClickableLabel;
class FlowLayout;
class QLabel;
class QPushButton;
class SpeedCurveEditorWidget;
class U7VideoClip;

/// The curve speed page of one video clip: eight preset curves as tiles over the curve editor, with the clip's length
/// before and after. A preset, a reset and each completed edit of the curve is one undo step; loading the clip's curve
/// into the editor writes nothing. The editor's time line and the monitor's play head follow each other while the
/// page shows. Made by the speed tab on first use; GUI thread. Unbinding drops the clip.
class VideoSpeedPropertyCurveSub : public PropertyContentWidgetBase, public ClipPropertyWidgetInterface {
    Q_OBJECT

public:
    struct PresetData {
        const char* name;
        const char* icon;
        SpeedCurveType type;
    };

    explicit VideoSpeedPropertyCurveSub(QWidget* parent = nullptr);

    QWidget* SetupContentUI() override;

    /// A clip that is not a video leaves the page without one.
    void BindTrackClip(U7TrackClip* clip) override;
    /// One clip is bound; several or none leave the page without one.
    void BindTrackClips(const std::vector<U7TrackClip*>& clips) override;
    void UnbindTrackClip() override;
    void UpdateClipProperty(U7TrackClip* clip) override;
    void UpdateClipProperties(const std::vector<U7TrackClip*>& clips) override;
    void UpdateClipAnimProperty(const U7Time& /*time*/) override {}

    U7VideoClip* GetBindClip() const { return m_clip; }
    SpeedCurveEditorWidget* Editor() const { return m_editor; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreateCurveItem(FlowLayout* layout, const PresetData& preset);
    QWidget* CreateCurveEditor();
    void UpdateCurveEditor();
    void ApplyPreset(SpeedCurveType type);
    void Reset();
    void StyleTiles(SpeedCurveType selected);
    /// Makes sure that an edit the editor could not sample (it has no area yet) is recorded all the same.
    void FinishEdit(const std::function<void()>& edit);
    void ShowDuration(const QString& text);

    void onCPSelectChanged(int piece, int point);
    void onCurveChanged(bool final);
    void onSceneTimeChanged(const U7Time& time);
    void onTimeChanged(double x);

    U7VideoClip* m_clip = nullptr;
    bool m_busy = false;
    bool m_recorded = false;
    QWidget* m_panel = nullptr;
    SpeedCurveEditorWidget* m_editor = nullptr;
    QPushButton* m_button = nullptr;
    QLabel* m_sourceDuration = nullptr;
    QLabel* m_currentDuration = nullptr;
    std::vector<ClickableLabel*> m_tiles;
    std::vector<QLabel*> m_names;
    QMetaObject::Connection m_buttonAction;
};

/// The arrow between the two lengths.
class TimeRulerWidget : public QWidget {
    Q_OBJECT

public:
    explicit TimeRulerWidget(QWidget* parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;
};
