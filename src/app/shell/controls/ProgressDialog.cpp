#include "shell/controls/ProgressDialog.h"

#include "kit/Buttons.h"
#include "kit/Labels.h"

#include <QCloseEvent>
#include <QProgressBar>
#include <QVBoxLayout>

ProgressDialog::ProgressDialog(const QString& text, QWidget* parent)
    : DialogBase(parent),
      m_label(MakeLabel(text, this, "@text", 18)),
      m_bar(new QProgressBar(this)),
      m_cancel(new PushButton(tr("取消"), this))
{
    setFixedSize(320, 215);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(10);
    m_cancel->setMinimumSize(100, 40);
    // A stray Return must not end a long job.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &ProgressDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(35, 20, 35, 28);
    layout->setSpacing(0);
    layout->addStretch();
    layout->addWidget(m_label);
    layout->addSpacing(18);
    layout->addWidget(m_bar);
    layout->addStretch();
    layout->addWidget(m_cancel, 0, Qt::AlignHCenter);
}

void ProgressDialog::SetValue(int percent)
{
    SetProgress(percent);
    if (percent == 100)
        accept();
}

void ProgressDialog::SetProgress(int percent)
{
    m_bar->setValue(percent);
}

int ProgressDialog::GetValue() const
{
    return m_bar->value();
}

void ProgressDialog::SetText(const QString& text)
{
    m_label->setText(text);
}

void ProgressDialog::SetBtnLabel(const QString& text)
{
    m_cancel->setText(text);
}

void ProgressDialog::SetNoCloseButton(bool hidden)
{
    m_cancel->setHidden(hidden);
}

void ProgressDialog::reject()
{
    if (m_cancel->isHidden())
        return;
    if (!m_cancelled.exchange(true))
        Q_EMIT Canceled();
    if (m_staysUntilEnded) {
        m_cancel->setEnabled(false);
        return;
    }
    QDialog::reject();
}

void ProgressDialog::closeEvent(QCloseEvent* event)
{
    // Only the window manager's request is the user's.
    if (event->spontaneous())
        QDialog::closeEvent(event);
    else if (isVisible())
        QDialog::reject();
}
