#pragma once

#include <QString>

class QWidget;

/// Makes sure the super-resolution model is on the machine before an ultra HD job: at once when it is, otherwise
/// through a download under a window-modal progress box that the user may cancel. True when the model is ready.
/// `errorMessage` (may be null) is cleared, and set only when a download failed; a cancel leaves it empty. A null
/// parent puts the box over the main window. A cancel leaves the box up until the download has stopped, so that the
/// store is free again when the call returns. GUI thread; the box's own modal loop runs while it shows.
/// When `wanted` (may be null) is destroyed while the box shows, the caller no longer needs the model: the box closes
/// at once, the download goes on for the store, and the answer is false with no message.
bool EnsureUltraEnhanceModel(QWidget* parent, QString* errorMessage, const QObject* wanted = nullptr);
