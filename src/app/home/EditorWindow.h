#pragma once

#include "kit/FramelessWindows.h"

#include <functional>
#include <memory>

class U7TrackClip;
enum class PageSubType;
enum class PageType;
enum class PropertyPageId;

/// The editor's window as the start window, the quick functions and the tour know it. The start window makes it through
/// the factory that the launcher gives it, and owns it.
class EditorWindow : public FramelessWindow {
    Q_OBJECT

public:
    using Factory = std::function<std::unique_ptr<EditorWindow>()>;
    using FramelessWindow::FramelessWindow;

    /// False when no draft is open afterwards, of which the user has been told.
    virtual bool openProject(const QString& folder) = 0;
    virtual bool createProject() = 0;
    /// Closes the open draft, as closing it from the menu does, and opens a new empty one. False when the user kept the
    /// open draft, or no new one could be made.
    virtual bool newProject() = 0;
    /// Shows the window once the monitor has a frame, and then emits `windowRevealed`.
    virtual void showWhenPreviewReady() = 0;
    /// Starts and stops listening to the application's Tab key.
    virtual void connectAppEvent() = 0;
    virtual void disconnectAppEvent() = 0;
    /// Offers to relink the draft's lost media, if it has any.
    virtual void showMediaLinkDialog() = 0;
    virtual void DoExport(QWidget* dialogParent) = 0;
    /// Empties the panels.
    virtual void ResetUI() = 0;
    /// Copies the monitor's settings into U7AppConfig.
    virtual void saveAppConfig() = 0;

    /// Each returns the page now on show, or null when there is no such page.
    virtual QWidget* switchPage(PageType page, PageSubType subPage) = 0;
    virtual QWidget* switchPropertyUI(PropertyPageId page, U7TrackClip* clip) = 0;

    /// Starts a NewUserOnboardingGuide, unless the user has seen it.
    virtual void showNewUserOnboardingStep1IfNeeded() = 0;
    /// What the tour points at; may be null.
    virtual QWidget* timelineViewWidget() const = 0;
    virtual QWidget* exportButtonWidget() const = 0;

Q_SIGNALS:
    /// The draft is saved and closed, and this window hidden.
    void showInitialWindow();
    void changeUiLanguage();
    void windowRevealed();
};
