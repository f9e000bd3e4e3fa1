/*
 * Copies an action's icon, text and shortcut into a row of labels. The copy is made in the
 * constructor and again at each updateDisplay; the row does not follow the action's changes by
 * itself, so whoever changes the action must call that.
 */
#include "shell/controls/CustomActionWidget.h"

#include "kit/Labels.h"
#include "kit/Theme.h"
#include "kit/U7UIUtility.h"

#include <QAction>
#include <QBoxLayout>

CustomActionWidget::CustomActionWidget(QAction* action, QWidget* parent)
    : QWidget(parent),
      m_action(action),
      m_icon(MakeLabel({}, this)),
      m_text(MakeLabel({}, this, "@text", 14)),
      m_keys(MakeLabel({}, this, "@dimText")),
      m_notes(new QVBoxLayout)
{
    setMinimumSize(140, 36);
    auto* line = new QHBoxLayout;
    line->addWidget(m_text, 1);
    line->addWidget(m_keys);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addLayout(line);
    column->addLayout(m_notes);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(8);
    row->addWidget(m_icon);
    row->addLayout(column, 1);
    updateDisplay();
}

void CustomActionWidget::setCustomIcon(const QIcon& icon)
{
    if (icon.isNull())
        return;
    m_icon->setPixmap(icon.pixmap(16, 16));
    m_icon->show();
}

void CustomActionWidget::addExtraLabel(const QString& text, const QString& styleSheet)
{
    QLabel* note = MakeLabel(text, this, "@groove", 9);
    if (!styleSheet.isEmpty())
        Theme::SetStyle(note, styleSheet);
    m_notes->addWidget(note);
}

void CustomActionWidget::clearExtraLabels()
{
    U7UIUtility::ClearLayout(m_notes);
}

void CustomActionWidget::updateDisplay()
{
    // The pointer turns null when the action is deleted, and the row then keeps what it last
    // showed.
    if (!m_action)
        return;
    m_text->setText(m_action->text());
    m_keys->setText(m_action->shortcut().toString(QKeySequence::NativeText));
    // Hidden first because setCustomIcon ignores a null icon, and the old picture would otherwise
    // stay. This also ends an icon set by hand.
    m_icon->hide();
    setCustomIcon(m_action->icon());
}
