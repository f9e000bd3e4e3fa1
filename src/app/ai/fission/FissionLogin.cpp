/*
 * Forwards to the app's token getter; a null `asker` passes no window.
 */
#include "ai/fission/FissionLogin.h"

#include "shell/U7VideoApp.h"

#include <QWidget>

QString FissionUserToken(QWidget* asker)
{
    return U7VideoApp::GetU7VideoApp()->GetUserTokenWithTryLogin(asker ? asker->window() : nullptr);
}
