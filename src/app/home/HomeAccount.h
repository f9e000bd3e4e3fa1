#pragma once

#include <QObject>

#include <functional>

class HomeNavigation;
class QImage;
class QWidget;

/// The start window's dealings with the user's account: it restores and saves the session, shows who is logged in,
/// logs in and out, and offers the sign-up promotion. A child of that window.
class HomeAccount : public QObject {
    Q_OBJECT

public:
    /// The session is restored from below that folder; an empty one is the drafts root.
    HomeAccount(QWidget* window, HomeNavigation* navigation, const QString& sessionFolder);

    /// Returns at once; whatever it has to offer comes later.
    void WindowShown();

private:
    void LoginBtnClicked();
    void updateLoginButtonText(const QString& userName, const QImage& avatar);
    /// Only the first promotion that the service reports in a run is shown. `otherwise` runs when there is none.
    void ShowPromotionDialog(const std::function<void()>& otherwise = {});

    QWidget* m_window;
    HomeNavigation* m_navigation;
    bool m_promotionPending = false;
    bool m_promotionAllowed = true;
};
