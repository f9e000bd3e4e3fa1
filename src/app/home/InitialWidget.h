#pragma once

#include "foundation/BackgroundWorkHold.h"
#include "home/EditorWindow.h"
#include "home/HomeNavigation.h"
#include "kit/FramelessWindows.h"

#include <map>
#include <memory>
#include <optional>

class FeaturePage;
class HomeAccount;
class PageInitialDraft;
class QStackedWidget;
class QToolButton;
class SplashScreen;

/// The start window. It owns the editor's window, hides while that shows a draft, and takes the user back from it.
/// However it is closed, it puts things in order first and then emits `finished`, at which the program ends. Escape
/// does not close it: a menu or a picker that has just closed must not end the program.
class InitialWidget : public FramelessResizableDialog {
    Q_OBJECT

public:
    /// A folder that is not empty becomes the drafts root, and the session is restored from the folder above it.
    InitialWidget(const QString& folder, EditorWindow::Factory makeEditor, QWidget* parent = nullptr);
    ~InitialWidget() override;

    /// Opens that draft, or a new one for an empty path. True when the editor has a draft afterwards; while it has one
    /// already, nothing is opened.
    bool onOpenOrCreateProjectClicked(const QString& path);
    /// Goes straight to the editor. This window is shown only if the draft does not open.
    void OpenSceneInProject(const QString& folder, const QString& sceneName);
    /// Null until a draft is first opened or exported.
    EditorWindow* Editor() const { return m_editor.get(); }

    void ShowPage(HomePage page);
    void Close();
    void reject() override { Close(); }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void winMoved() override;

private:
    QLayout* MakeWindowButtons();
    QWidget* MakePage(HomePage page);
    void ConnectPage(FeaturePage* page);
    void retranslateLocalUi();

    /// Null, of which the user is told, when there is no factory.
    EditorWindow* ensureMainWindow();
    bool EnterEditor(const QString& path);
    void onMainWindowRevealed();
    void onShowFromMainWindow();
    void HideLoadingSplash();
    void onExportProject(const QString& path);
    void DoFunction(int function);
    void DoRecFunction(int function);
    void PrepareToQuit();

    EditorWindow::Factory m_makeEditor;
    std::unique_ptr<EditorWindow> m_editor;
    /// Shown while a draft chosen here loads. Made when first shown: a draft named on the command line never needs it.
    std::unique_ptr<SplashScreen> m_splash;
    HomeNavigation* m_navigation;
    QStackedWidget* m_stack;
    QToolButton* m_maximize = nullptr;
    PageInitialDraft* m_drafts = nullptr;
    HomeAccount* m_account = nullptr;
    std::map<HomePage, QWidget*> m_pages;

    /// False from the request for a draft until the editor hands the user back.
    bool m_accepting = true;
    /// From the request for a draft until the editor shows its first frame, or hands the user back without one.
    std::optional<BackgroundWorkHold> m_entering;
    bool m_functionRunning = false;
    bool m_closed = false;
};
