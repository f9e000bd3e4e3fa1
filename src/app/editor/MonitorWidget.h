#pragma once

#include <QWidget>

class ClickableLabel;
class PreviewWidget;
class QGridLayout;
class QLabel;
class QKeySequence;
class QMenu;
class QToolButton;
class RoundMenu;
class RulerWidget;
class TaskManagerButton;
class TaskPopup;
class U7Time;

/// The player panel: the canvas with its rulers and the bar that plays, shows the time, sets the ratio and goes to full
/// screen. It shows the draft, or the library material that the controller previews.
class MonitorWidget : public QWidget {
    Q_OBJECT
public:
    explicit MonitorWidget(QWidget* parent = nullptr);
    /// Ends the engine's output.
    ~MonitorWidget() override;

    /// Begins binding the engine's output to the canvas, on a thread of the engine's, which starts the graphics driver
    /// while the caller goes on. InitOutput then waits for it.
    void StartOutput();
    /// Binds the engine's output to the canvas, or waits for the binding that StartOutput began. False when no render
    /// device starts.
    bool InitOutput();
    void ResetUI();

    PreviewWidget* previewWidget() const { return m_canvas; }
    bool rulerEnabled() const { return m_rulerEnabled; }
    void setRulerEnabled(bool enabled);

    /// Plays or pauses whatever is on show.
    void Playclick();
    /// Enters or leaves full screen.
    void fullScreenClicked();
    /// Does what the entry of the context menu that shows `keys` does, if it could be chosen now. False when none.
    bool RunMenuShortcut(const QKeySequence& keys);

Q_SIGNALS:
    /// The user changed a setting that outlives the run: a preview aid, the rulers or the guide templates.
    void settingsChanged();

protected:
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QWidget* MakeTitleBar();
    QWidget* MakeControlBar();
    void ConnectScenes();
    void retranslateUi();

    void PlayPressed();
    void stopclick();
    void ShowPlaying(bool playing);
    void SetCurTime(const U7Time& time);
    void SetTotalTime(const U7Time& length);
    void SetMainSceneTotalTime(const U7Time& length);
    void ratioLabelClicked();
    void UpdateRatio();
    bool isPreviewDetached() const;
    void updateRulerMetrics();

    // The context menu.
    void showContextMenu(const QPoint& globalPos);
    RoundMenu* MakeContextMenu();
    void AddZoomEntries(QMenu* menu);
    void AddGuideEntries(QMenu* menu);
    void SetGuidesHidden(bool hidden);

    // The AI jobs of the session.
    void UpdateTaskSummary();
    void ToggleTaskPopup();

    QGridLayout* m_grid;
    PreviewWidget* m_canvas;
    /// Holds the canvas in full screen. The canvas never becomes a window itself: a window manager would go on moving
    /// it after it has returned.
    QWidget* m_fullScreen;
    RulerWidget* m_topRuler;
    RulerWidget* m_leftRuler;
    QWidget* m_titleBar = nullptr;
    QLabel* m_title = nullptr;
    TaskManagerButton* m_tasks = nullptr;
    /// Made at the first press that finds a job.
    TaskPopup* m_taskPopup = nullptr;
    QLabel* m_currentTime = nullptr;
    QLabel* m_totalTime = nullptr;
    QToolButton* m_play = nullptr;
    ClickableLabel* m_ratio = nullptr;
    bool m_outputStarted = false;
    bool m_rulerEnabled = false;
    bool m_guidesHidden = false;
    bool m_guidesLocked = false;
};
