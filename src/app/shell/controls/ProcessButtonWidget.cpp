/*
 * Lays out two buttons at the right end of a styled strip and tests for a login before work goes
 * on. The clicks are not connected here; the owner of the strip does that.
 */
#include "shell/controls/ProcessButtonWidget.h"

#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "kit/U7UIUtility.h"
#include "shell/U7VideoApp.h"

#include <QHBoxLayout>
#include <QMainWindow>

ProcessButtonWidget::ProcessButtonWidget(const QString& caption, QWidget* parent)
    : QWidget(parent), m_main(new U7ProcessPushButton(this)), m_second(new U7ProcessPushButton(this))
{
    setObjectName("processBtnWidget");
    // A subclass of plain QWidget does not paint its style sheet's background without this.
    setAttribute(Qt::WA_StyledBackground);
    Theme::SetStyle(
        this,
        "#processBtnWidget { background: @field; border-bottom-left-radius: 10px; border-bottom-right-radius: 10px; }");

    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(15);
    layout->setContentsMargins(10, 10, 10, 6);
    layout->addStretch();
    // The second button goes in first, so the main one keeps the right edge whether or not the
    // second shows.
    for (QWidget* button : {m_second, m_main}) {
        button->setMinimumSize(80, 30);
        button->setMaximumSize(140, 30);
        layout->addWidget(button);
    }
    m_main->setObjectName("pushButton_process");
    Setup(caption);
    HideSecondButton();
}

void ProcessButtonWidget::ShowSecondButton(const QString& caption)
{
    m_second->setText(caption);
    m_second->show();
}

bool ProcessButtonWidget::checkProcessBtnClicked()
{
    // An empty token means there is still no login after the attempt.
    if (!U7VideoApp::GetU7VideoApp()->GetUserTokenWithTryLogin(nullptr).isEmpty())
        return true;
    Prompts::Information(U7UIUtility::GetMainWindow(), tr("未登录"), tr("请先登录以使用该功能"));
    return false;
}
