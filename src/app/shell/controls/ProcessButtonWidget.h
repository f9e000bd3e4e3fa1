#pragma once

#include "shell/controls/U7ProcessPushButton.h"

/// The strip at the foot of a page that runs a job: its main button, and a second one that starts hidden.
class ProcessButtonWidget : public QWidget {
    Q_OBJECT

public:
    explicit ProcessButtonWidget(const QString& caption, QWidget* parent = nullptr);

    U7ProcessPushButton* MainButton() const { return m_main; }
    U7ProcessPushButton* SecondButton() const { return m_second; }
    void Setup(const QString& caption) { m_main->setText(caption); }
    void ShowSecondButton(const QString& caption);
    void HideSecondButton() { m_second->hide(); }

    /// Whether the user is logged in, after offering the login to one who is not. Says so when they still are not.
    bool checkProcessBtnClicked();

private:
    U7ProcessPushButton* m_main;
    U7ProcessPushButton* m_second;
};
