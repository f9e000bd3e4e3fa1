#pragma once

#include <QDialog>

/// A progress box that a long job drives without knowing its look: the bar's value, its label and whether the user
/// cancelled. The job also parents its messages on it. GUI thread.
class ProgressDialogInterface : public QDialog {
public:
    using QDialog::QDialog;

    virtual void SetValue(int percent) = 0;
    /// The value shown.
    virtual int GetValue() const = 0;
    virtual void SetText(const QString& text) = 0;
    virtual bool IsCancelled() const = 0;
};
