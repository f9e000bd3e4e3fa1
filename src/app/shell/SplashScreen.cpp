#include "shell/SplashScreen.h"

#include "shell/AppIdentity.h"

namespace {

QPixmap PictureFor(SplashScreen::Occasion occasion)
{
    const bool starting = occasion == SplashScreen::Occasion::Starting;
    if (AppIdentity::IsCormy())
        return QPixmap(starting ? ":/image/resources/splash1_cormy.png" : ":/image/resources/splash2_cormy.png");
    return QPixmap(starting ? ":/image/resources/splash1.png" : ":/image/resources/splash2.png");
}

} // namespace

SplashScreen::SplashScreen(Occasion occasion) : QSplashScreen(PictureFor(occasion)) {}

void SplashScreen::Show(const QString& message)
{
    show();
    showMessage(message + '\n', Qt::AlignHCenter | Qt::AlignBottom, Qt::white);
}
