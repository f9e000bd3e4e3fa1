#pragma once

#include <QSplashScreen>

/// The picture that is shown while the user waits, in the look of the edition.
class SplashScreen : public QSplashScreen {
    Q_OBJECT

public:
    enum class Occasion { Starting, OpeningDraft };

    explicit SplashScreen(Occasion occasion);

    /// Returns once it is on the screen, for the work that follows does not run the event loop.
    void Show(const QString& message);
};
