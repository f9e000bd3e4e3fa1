#pragma once

#include <QWidget>

class QHBoxLayout;
class QSlider;
class QToolButton;
class TimelineScene;
class TimelineView;
class U7TrackClip;
enum class PageSubType : int;
enum class PageType : int;
enum class PropertyPageId : int;

/// The timeline panel of the editor window: the toolbar, and under it the tracks of the open draft. It follows the
/// draft by itself, and empties itself when the draft closes. The key bindings are the window's. GUI thread.
class TimelineWidget : public QWidget {
    Q_OBJECT

public:
    explicit TimelineWidget(QWidget* parent = nullptr);
    ~TimelineWidget() override;

    /// Forgets the draft that was closed, and switches the pointer modes off.
    void ResetUI();
    TimelineScene* GetScene() const { return m_scene; }
    TimelineView* GetView() const { return m_view; }

public Q_SLOTS:
    /// The keys selected in the keyframe curve panel, when the Delete key is the panel's; else the selected clips.
    void removeItem();
    void toggleKeyframeCurve();
    /// `kind` is a `U7Cutter::CutMode`.
    void cutItem(int kind);
    void cutItemMid();
    void cutItemLeft();
    void cutItemRight();
    void batchCutItem();
    void markClip();
    /// One level finer or coarser.
    void zoomTimeline(bool in);
    /// A whole step of the zoom buttons coarser, onto their grid.
    void onSliderUpPressed();
    /// A whole step finer, onto the grid.
    void onSliderDownPressed();
    /// Fits the whole draft into the view.
    void onBestSizeBtnClicked();
    void switchAttachMode();
    /// Mouse cut mode on or off.
    void onSelectModeChanged(bool on);
    void onSelectModeBtnClicked();
    void switchMouseMovePreview();
    /// The read-aloud page of the selected text.
    void text2Audio();
    /// The image-to-video page; with a video track in the draft, on a picture of it or of a file.
    void image2Video();
    /// Runs the voice-over dialog over the editor's window.
    void recordAudio();

Q_SIGNALS:
    /// The resource panel should show that category.
    void switchToPanel(int category);
    /// The resource panel should open its eraser on that file.
    void removeWatermarker(const QString& path);
    /// For the window's `switchPage` and `switchPropertyUI`. Only pages that have a factory are asked for.
    void pageRequested(PageType type, PageSubType subType);
    void propertyPageRequested(PropertyPageId page, U7TrackClip* clip);
    /// For the window, which owns the picture dialog: with `choosePicture` it asks for one first.
    void imageToVideoRequested(bool choosePicture);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* BuildToolbar();
    void AddEditButtons(QHBoxLayout* row);
    void AddViewButtons(QHBoxLayout* row);
    void TranslateToolTips();
    void UpdateHistoryButtons();
    void UpdateSelectionButtons();
    void updateChangeSpeedButtonVisibility();
    void updateText2AudioButtonVisibility();
    void updateCropButtonState();
    void UpdateModeButtons();
    void StepZoom(bool coarser);
    void AddText();
    void showChangeSpeedMenu();

    TimelineScene* m_scene;
    TimelineView* m_view = nullptr;
    QSlider* m_zoom = nullptr;
    QToolButton* m_undo = nullptr;
    QToolButton* m_redo = nullptr;
    QToolButton* m_crop = nullptr;
    QToolButton* m_speed = nullptr;
    QToolButton* m_textToSpeech = nullptr;
    QToolButton* m_speechToText = nullptr;
    QToolButton* m_autoAttach = nullptr;
    QToolButton* m_mouseCut = nullptr;
};
