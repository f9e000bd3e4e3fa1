#pragma once

#include "clipmodel/U7Image.h"
#include "home/EditorWindow.h"

#include <QPointer>
#include <QTimer>

#include <utility>
#include <vector>

class EditorTitleBar;
class MonitorWidget;
class NewUserOnboardingGuide;
class PreviewReveal;
class ProgressInfoBar;
class PropertyWidget;
class QDockWidget;
class SplitManager;
class TimelineWidget;

/// The editor's window: the title bar, the four panels, the menu and the keys, and the life of the open draft. It is
/// hidden between drafts. The start window owns it, and destroys it before the engine stops.
class MainWindow : public EditorWindow {
    Q_OBJECT
public:
    /// Ends the process, with a message, when no render device starts.
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    /// @name The draft
    /// Whatever fails, the user is told.
    /// @{
    bool openProject(const QString& folder) override;
    bool createProject() override;
    bool newProject() override;
    bool saveProject();
    /// False when the draft stays where it was.
    bool saveProjectAs();
    void saveAsTemplate();
    void importTemplate();
    void DoExport(QWidget* dialogParent) override;
    /// Closes the draft and hands back to the start window. False when the user stays with a draft that did not save.
    bool showInitialWidget();
    /// @}

    void showWhenPreviewReady() override;
    void connectAppEvent() override;
    void disconnectAppEvent() override;
    void showMediaLinkDialog() override;
    void showNewUserOnboardingStep1IfNeeded() override;
    void ResetUI() override;
    void applyAppConfig();
    void saveAppConfig() override;

    QWidget* switchPage(PageType page, PageSubType subPage) override;
    QWidget* switchPropertyUI(PropertyPageId page, U7TrackClip* clip) override;
    QWidget* timelineViewWidget() const override;
    QWidget* exportButtonWidget() const override;
    MonitorWidget* monitorWidget() const { return m_monitor; }
    TimelineWidget* timelineWidget() const { return m_timeline; }

    /// The notice of a long job. It ends as failed with state 1, and else as done.
    void showProgressDetail(const QString& title, const QString& content);
    void setProgressDetail(const QString& title, const QString& content);
    void hideProgressDetail(int state);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void winMoved() override;
    void mousePressCallback() override;

private:
    // The window.
    QDockWidget* MakeDock(const char* title, QWidget* panel);
    void CreatePanels();
    /// Lowers the panels' least sizes, no lower than what their contents need, where the window would not fit the room
    /// of its screen with them.
    void FitLeastSizesInto(const QSize& room);
    /// The panels, without the monitor.
    std::vector<QDockWidget*> SideDocks() const;
    Qt::Orientation AcrossOf(QDockWidget* dock) const;
    void LayOutDocks();
    /// On the first show: lays the panels out once the window has its maximised size, and asks for the reveal's frame.
    void SettleOnceMaximised();
    void Settle();
    void RestoreDocks();
    void retranslateUi();

    // The menu and the keys.
    void popMenu(const QPoint& position);
    void AddFileEntries(QMenu* menu);
    void AddEditEntries(QMenu* menu);
    void AddHelpEntries(QMenu* menu);
    void feedback();

    // The draft.
    void ConnectDrafts();
    /// Saves the draft, or deletes an empty one, and closes it. False when the user stays instead.
    bool CloseDraft();
    /// Before a save: when someone else saved the draft's scene file since this editor read or wrote it, the user
    /// chooses to write over it, to save this work as a copy elsewhere, or to save nothing. False when nothing is to
    /// be saved.
    bool MaySaveOverChanges();
    void LeaveEditor();

    EditorTitleBar* m_titleBar;
    MonitorWidget* m_monitor;
    PreviewReveal* m_reveal;
    SplitManager* m_resources = nullptr;
    PropertyWidget* m_properties = nullptr;
    TimelineWidget* m_timeline = nullptr;
    QPointer<ProgressInfoBar> m_progressBar;
    QPointer<NewUserOnboardingGuide> m_tour;
    QMetaObject::Connection m_tabKey;
    /// The cover last chosen for an export of this draft.
    U7Image m_cover;
    /// Runs from the first show until the panels are laid out; they are at its end at the latest.
    QTimer m_settle;
    bool m_docksLaidOut = false;
    /// Each panel's size across the window (its width beside the monitor, its height below it) when the window was
    /// last hidden, until the panels have it back; empty otherwise.
    std::vector<std::pair<QDockWidget*, int>> m_docksWhenHidden;
    QSize m_sizeWhenHidden;
    bool m_maximisedWhenHidden = false;
    /// The draft lies in a folder that the user chose, not in one that the program made in the drafts root.
    bool m_userFolder = false;
    /// The draft is one the user has: it was opened, or the user saved it. Only a draft made here and never saved may
    /// go when it is left empty.
    bool m_draftKept = false;
};
