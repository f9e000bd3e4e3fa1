#pragma once

#include <QPointer>
#include <QWidget>

class InitialPictureAgentWidget;
class PictureMainWindow;

/// The start window's page of the first product-image agent: the landing page, and the agent window that its
/// requests open. The window is made on the first request and kept, hidden when the user goes back, so that its
/// generations run on. GUI thread.
class FirstPictureAgentPage : public QWidget {
    Q_OBJECT

public:
    explicit FirstPictureAgentPage(QWidget* parent = nullptr);
    ~FirstPictureAgentPage() override;

    InitialPictureAgentWidget* landing() const { return m_landing; }
    /// Null until the first request.
    PictureMainWindow* agentWindow() const;

private:
    PictureMainWindow& Window();

    InitialPictureAgentWidget* m_landing;
    QPointer<PictureMainWindow> m_window;
};

/// Gives the start window the first agent's page.
void RegisterFirstPictureAgentPage();
