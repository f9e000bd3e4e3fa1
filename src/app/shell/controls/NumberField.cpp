/*
 * Joins a validated line edit with an up and a down button and leaves the meaning of the number to
 * the subclass. Text changes go to `TextChanged`, Enter and the loss of focus to `FinishEditing`,
 * and the buttons to `Step`. While `m_mixed` is set, the edit shows a caption instead of a number,
 * and the event filter clears it for typing and puts it back if nothing was typed.
 */
#include "shell/controls/NumberField.h"

#include "kit/Labels.h"
#include "kit/Theme.h"
#include "shell/controls/U7FixedPushButton.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {

constexpr QSize kButtonSize{26, 13};

QWidget* MakeFrame(QWidget* parent, QBoxLayout* layout, int leftMargin)
{
    auto* frame = new QWidget(parent);
    frame->setObjectName("numberFrame");
    layout->setContentsMargins(leftMargin, 0, 0, 0);
    layout->setSpacing(0);
    // Setting the layout also moves its widgets from the field into this frame.
    frame->setLayout(layout);
    return frame;
}

} // namespace

NumberField::NumberField(const QString& pattern, QWidget* parent)
    : QWidget(parent), m_label(MakeLabel("X", this, "@dimText")), m_edit(new QLineEdit("0", this))
{
    setCursor(Qt::ArrowCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    Theme::SetStyle(this, R"(
        #numberFrame { background: @field; border: none; border-radius: 4px; }
        QLineEdit { background: transparent; color: @text; border: none; padding: 0 2px 0 0; font-size: 12px; }
        QLineEdit:disabled { color: @dimText; })");
    m_edit->setObjectName("edit");
    m_edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), this));
    m_edit->installEventFilter(this);
    // The initial "0" is set before this connection, so it does not reach `TextChanged`.
    connect(m_edit, &QLineEdit::textChanged, this, &NumberField::TextChanged);

    auto* field = new QHBoxLayout;
    field->addWidget(m_label);
    field->addWidget(m_edit, 1);
    auto* buttons = new QVBoxLayout;
    for (const int direction : {1, -1}) {
        auto* button = MakeIconButton(direction > 0 ? Theme::Icon("UpArrow.png") : Theme::Icon("DownArrow.png"),
                                      kButtonSize, this);
        button->setObjectName(direction > 0 ? "upBtn" : "downBtn");
        // A press on an arrow leaves the focus in the edit, so `Step` runs without `FinishEditing`
        // having ended the typing.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::pressed, this, [this, direction] { Step(direction); });
        buttons->addWidget(button);
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(MakeFrame(this, field, 6), 1);
    row->addWidget(MakeFrame(this, buttons, 0));
}

QSize NumberField::sizeHint() const
{
    // Two buttons of 13 stacked without spacing make 26, which the vertical policy also makes the
    // greatest height in a layout.
    return {100, 2 * kButtonSize.height()};
}

void NumberField::SetMixed()
{
    m_mixed = true;
    ShowText(m_edit->hasFocus() ? QString() : tr("多个值"));
}

void NumberField::ShowNumber(const QString& text)
{
    m_mixed = false;
    ShowText(text);
}

void NumberField::ShowText(const QString& text)
{
    // Without the blocker, the caption or a corrected number would come back through `TextChanged`
    // like typed text. The validator does not stop the caption, since it checks only what the user
    // enters.
    const QSignalBlocker quiet(m_edit);
    // Setting an equal text would still move the cursor and clear the undo history and the
    // modified flag.
    if (m_edit->text() != text)
        m_edit->setText(text);
}

bool NumberField::eventFilter(QObject* /*watched*/, QEvent* event)
{
    const int key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event)->key() : 0;
    // Here the line edit would take Ctrl+E as "end of line", which a number needs no key for besides End; left
    // unaccepted, it goes on up to the window, which exports with it.
    if (key == Qt::Key_E && static_cast<QKeyEvent*>(event)->modifiers() == Qt::ControlModifier) {
        event->ignore();
        return true;
    }
    // The order matters: a mixed field left with nothing, "-" or "-." gets its caption back and
    // skips `FinishEditing`, while one left with "12" goes on to it.
    if (event->type() == QEvent::FocusIn && m_mixed)
        ShowText({});
    else if (event->type() == QEvent::FocusOut && m_mixed && m_edit->text().remove('-').remove('.').isEmpty())
        ShowText(tr("多个值"));
    else if (event->type() == QEvent::FocusOut || key == Qt::Key_Return || key == Qt::Key_Enter)
        FinishEditing();
    // The edit still handles the event itself, after `FinishEditing` has run.
    return false;
}
