#pragma once

#include <QString>

class QWidget;

/// Makes sure the super-resolution model is on the machine before an ultra HD job: at once when it is, otherwise
/// through a download under a window-modal progress box that the user may cancel. True when the model is ready.
/// `errorMessage` (may be null) is cleared, and set only when a download failed; a cancel leaves it empty. A null
/// parent puts the box over the main window. GUI thread; runs a nested event loop while the box shows.
bool EnsureUltraEnhanceModel(QWidget* parent, QString* errorMessage);
