/*
 * Keeps two buttons floating over the text by making them children of the viewport. The setters
 * only change a button and ask for a repaint; the paint handler then sizes and places both, so no
 * resize handling is needed.
 */
#include "shell/controls/PromptTextEdit.h"

#include "kit/Theme.h"

#include <QPushButton>

PromptTextEdit::PromptTextEdit(QWidget* parent)
    : U7TextEdit(parent), m_first(MakeButton("pushButton", 104)), m_second(MakeButton("pushButton2", 74))
{
    m_second->hide();
    connect(m_first, &QPushButton::clicked, this, &PromptTextEdit::btnClicked);
    connect(m_second, &QPushButton::clicked, this, &PromptTextEdit::btn2Clicked);
}

QPushButton* PromptTextEdit::MakeButton(const char* name, int minimumWidth)
{
    auto* button = new QPushButton(viewport());
    button->setObjectName(name);
    // Without its own cursor the button would inherit the text cursor of the viewport.
    button->setCursor(Qt::ArrowCursor);
    button->setMinimumWidth(minimumWidth);
    Theme::SetStyle(button, "QPushButton { background: @field; color: @text; border-radius: 4px; padding: 3px 8px; }");
    return button;
}

void PromptTextEdit::setBtnText(const QString& text)
{
    m_first->setText(text);
    viewport()->update();
}

void PromptTextEdit::setBtnIcon(const QIcon& icon)
{
    m_first->setIcon(icon);
    viewport()->update();
}

void PromptTextEdit::setBtnText2(const QString& text)
{
    m_second->setText(text);
    viewport()->update();
}

void PromptTextEdit::setBtnIcon2(const QIcon& icon)
{
    m_second->setIcon(icon);
    viewport()->update();
}

void PromptTextEdit::paintEvent(QPaintEvent* event)
{
    U7TextEdit::paintEvent(event);
    // Scrolling carries the viewport's children along, and is always followed by a paint.
    for (const auto& [button, fromBottom] : {std::pair{m_first, 12}, {m_second, 40}}) {
        // The size must be settled first, as the position derives from it. In a 300 by 200
        // viewport, a first button of 104 by 24 lands at x 184, y 164.
        button->adjustSize();
        button->move(viewport()->width() - button->width() - 12, viewport()->height() - button->height() - fromBottom);
    }
}
