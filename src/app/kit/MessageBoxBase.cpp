/*
 * Builds a dialog from a content area, left empty for its user to fill, above a row of two buttons
 * wired to accept and reject.
 */
#include "kit/MessageBoxBase.h"

#include "kit/Buttons.h"

#include <QBoxLayout>

MessageBoxBase::MessageBoxBase(QWidget* parent)
    : DialogBase(parent),
      m_buttons(new QHBoxLayout),
      m_view(new QVBoxLayout),
      m_yes(new PrimaryPushButton(tr("确定"), this)),
      m_cancel(new PushButton(tr("取消"), this))
{
    setModal(true);
    setMinimumWidth(360);
    m_view->setSpacing(12);
    m_yes->setDefault(true);
    connect(m_yes, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    m_buttons->setSpacing(12);
    m_buttons->addWidget(m_yes, 1);
    m_buttons->addWidget(m_cancel, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(24);
    // Adding the layouts hands them to the dialog; the stretch gives spare height to the content.
    layout->addLayout(m_view, 1);
    layout->addLayout(m_buttons);
}

void MessageBoxBase::PlaceButtonsAtTheRight()
{
    // removeWidget only takes a button out of the row; it stays a child of the dialog and can be
    // added again, now without a stretch factor.
    m_buttons->removeWidget(m_yes);
    m_buttons->removeWidget(m_cancel);
    m_buttons->addStretch();
    m_buttons->addWidget(m_cancel);
    m_buttons->addWidget(m_yes);
}
