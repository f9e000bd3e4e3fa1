#pragma once

#include <QString>

class QWidget;

/// The way to the web page on which a forgotten password is reset.
namespace U7PasswordResetEntry {

QString BuildResetPageUrl();
/// Opens the page and says so in a box, from which the address can be copied.
void OpenInBrowserAndNotify(QWidget* parent);

} // namespace U7PasswordResetEntry
