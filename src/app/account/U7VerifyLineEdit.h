#pragma once

#include "kit/CloudWaits.h"

#include <QLineEdit>

class QTimer;
class QToolButton;

/// The field for a code sent by SMS, with the button that sends it at its end. After a send the button stays disabled
/// for a minute and counts the seconds down on its face. Without `SetupUI` it is a plain line edit. GUI thread.
class U7VerifyLineEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit U7VerifyLineEdit(QWidget* parent = nullptr);
    ~U7VerifyLineEdit() override;

    /// Adds the icon and the send button; once, after the field has its final size.
    void SetupUI();
    /// The field that holds the phone number to send to; set by the owner after `SetupUI`.
    QLineEdit* phoneEdit = nullptr;

private Q_SLOTS:
    void onSendTimeout();

private:
    void Send();
    void PlaceButton(const QSize& hint);

    static constexpr int kWaitSeconds = 60;

    QToolButton* m_send = nullptr;
    QTimer* m_countdown = nullptr;
    int m_secondsLeft = kWaitSeconds;
    /// The send waits for the service here, off the GUI thread, while the countdown goes on.
    CloudWaits m_waits{this};
};

/// Whether the text holds a mainland mobile number somewhere.
bool HoldsPhoneNumber(const QString& text);
