#pragma once

#include "kit/CloudWaits.h"
#include "kit/MessageBoxBase.h"

class QLineEdit;
class QTextEdit;

/// Sends the user's words to the service. It stays open, with what was typed, until they have arrived.
class FeedbackDialog : public MessageBoxBase {
    Q_OBJECT
public:
    explicit FeedbackDialog(QWidget* parent = nullptr);

    /// Submits; the service's answer closes the dialog.
    void accept() override;

private:
    void OnAnswer(int code);

    QTextEdit* m_content;
    QLineEdit* m_contact;
    /// The submission waits for the service here, not on the GUI thread; its answer comes through the application's
    /// signal.
    CloudWaits m_waits{this};
};
