#pragma once

#include "kit/DialogBase.h"

#include <atomic>

class QLabel;
class QProgressBar;
class QPushButton;

/// The progress box of a long job. The cancel button, Esc and the window manager all cancel the job; the owner ends
/// the box without cancelling through `SetValue(100)`, `close` or `accept`.
class ProgressDialog : public DialogBase {
    Q_OBJECT

public:
    explicit ProgressDialog(const QString& text, QWidget* parent = nullptr);

    /// Exactly 100 closes the box.
    void SetValue(int percent);
    /// Moves the bar and never closes.
    void SetProgress(int percent);
    int GetValue() const;
    void SetText(const QString& text);
    void SetBtnLabel(const QString& text);
    /// Leaves the user no way to cancel.
    void SetNoCloseButton(bool hidden);
    /// For a job that takes a while to stop: a cancel is told through `Canceled` and greys the button, and the box
    /// stays until its owner ends it.
    void SetStaysUntilEnded(bool stays) { m_staysUntilEnded = stays; }
    /// Any thread.
    bool IsCancelled() const { return m_cancelled; }

    void reject() override;

Q_SIGNALS:
    void Canceled();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void PlaceText();

    QLabel* m_label;
    QProgressBar* m_bar;
    QPushButton* m_cancel;
    std::atomic<bool> m_cancelled = false;
    bool m_staysUntilEnded = false;
};
