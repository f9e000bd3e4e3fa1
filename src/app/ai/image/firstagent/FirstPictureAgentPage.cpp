/*
 * Hosts the landing page in a scroll area and turns its two signals into calls on a separate agent
 * window. Both handlers fetch the window through Window(), which creates it on first use, then
 * hand over the request and finally show it. Going back only hides that window, so the next
 * request reaches the same object.
 */
#include "ai/image/firstagent/FirstPictureAgentPage.h"

#include "ai/image/firstagent/InitialPictureAgentWidget.h"
#include "ai/image/firstagent/PictureMainWindow.h"
#include "home/HomeNavigation.h"
#include "shell/Features.h"
#include "shell/controls/U7ScrollArea.h"

#include <QVBoxLayout>

FirstPictureAgentPage::FirstPictureAgentPage(QWidget* parent)
    : QWidget(parent), m_landing(new InitialPictureAgentWidget)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new U7ScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of the landing page, which was created without a parent.
    scroll->setWidget(m_landing);
    layout->addWidget(scroll);
    connect(m_landing, &InitialPictureAgentWidget::openPictureGenerateWindow, this,
            [this](const QList<QString>& images, const QString& prompt, int width, int height, int count) {
                PictureMainWindow& window = Window();
                window.onStartGenerateTask(images, prompt, width, height, count);
                window.ShowAgain();
            });
    connect(m_landing, &InitialPictureAgentWidget::openTemplate, this, [this](const QString& templateDir) {
        PictureMainWindow& window = Window();
        window.onOpenTemplate(templateDir);
        window.ShowAgain();
    });
}

FirstPictureAgentPage::~FirstPictureAgentPage()
{
    // The window has no parent, so that it is a window of its own.
    delete m_window;
}

PictureMainWindow* FirstPictureAgentPage::agentWindow() const
{
    return m_window;
}

PictureMainWindow& FirstPictureAgentPage::Window()
{
    // The QPointer becomes null if the window is destroyed elsewhere, so the next request builds
    // and connects a new one.
    if (!m_window) {
        m_window = new PictureMainWindow;
        connect(m_window, &PictureMainWindow::showInitialWindow, this, [this] {
            m_window->hide();
            // This is QWidget::window(), the top-level window holding this page, not Window() with
            // a capital.
            window()->raise();
            window()->activateWindow();
        });
    }
    return *m_window;
}

void RegisterFirstPictureAgentPage()
{
    Features::Pages<HomePage>::Register(HomePage::FirstPictureAgent,
                                        [](QWidget* parent) { return new FirstPictureAgentPage(parent); });
}
