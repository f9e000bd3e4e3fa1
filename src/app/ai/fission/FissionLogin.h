#pragma once

#include <QString>

class QWidget;

/// The user's token for a call of the fission wizard. Without a login, the login is offered over the window that
/// `asker` is in: the wizard may live in the start window, which is no main window to offer it over. Empty when the
/// login is declined. GUI thread; the login waits in a local event loop, so `asker` may be gone on return.
QString FissionUserToken(QWidget* asker);
