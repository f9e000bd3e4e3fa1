#include "resources/dialogs/SmallDialog.h"

#include "kit/Buttons.h"
#include "kit/Labels.h"

#include <QBoxLayout>

SmallDialog::SmallDialog(const QString& title, const QString& message, const QSize& size, QWidget* parent)
    : DialogBase(parent), m_message(MakeLabel(message, this, "@mutedText")), m_buttons(new QHBoxLayout)
{
    // As a least size it would not hold: a dialog opens at its content's preferred size, and a wrapped message
    // prefers a wider box than these dialogs have.
    if (!size.isEmpty())
        setFixedSize(size);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_buttons->setSpacing(10);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(14);
    layout->addLayout(MakeTitleRow(title));
    layout->addWidget(m_message, 1);
    layout->addLayout(m_buttons);
}

QPushButton* SmallDialog::AddButton(const QString& text, bool accent)
{
    QPushButton* button = accent ? new PrimaryPushButton(text, this) : new PushButton(text, this);
    button->setMinimumSize(72, 30);
    button->setCursor(Qt::PointingHandCursor);
    m_buttons->addWidget(button);
    return button;
}
