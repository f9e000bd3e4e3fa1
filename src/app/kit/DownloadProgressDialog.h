#pragma once

#include "foundation/UserPrompts.h"

#include <QProgressDialog>

class QProgressBar;

/// The modal dialog of a video download that the engine waits for: the received size, a bar and a cancel button.
/// Made through `UserPrompts::showDownload` once `Prompts::ServeEngine` has run; with a `text` of its own, the box of
/// another wait of the engine's. GUI thread.
class DownloadProgressDialog : public QProgressDialog, public DownloadPrompt {
public:
    /// `cancel` runs when the user presses the cancel button.
    DownloadProgressDialog(QWidget* parent, std::function<void()> cancel, const QString& text = {});

    void ShowProgress(std::int64_t received, std::int64_t total, int percent) override;

protected:
    /// A translucent window gets no background from its style sheet unless it draws one itself.
    void paintEvent(QPaintEvent* event) override;

private:
    /// Set directly: the dialog's own setValue runs the pending events of a modal dialog, among them the end of the
    /// download that deletes this dialog.
    QProgressBar* m_bar;
};
