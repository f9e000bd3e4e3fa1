/*
 * Floats a notice over its window, outside that window's layout, so it has to position itself.
 * Place does this on show, after a text change and, through an event filter on the window, on each
 * resize. The window must not be null.
 */
#include "kit/ProgressInfoBar.h"

#include "kit/Buttons.h"
#include "kit/Labels.h"
#include "kit/Spinner.h"
#include "kit/Theme.h"

#include <QEvent>
#include <QHBoxLayout>

ProgressInfoBar::ProgressInfoBar(const QString& title, const QString& content, QWidget* window)
    : QFrame(window), m_title(new StrongBodyLabel(title, this)), m_content(MakeLabel(content, this, "@softText", 13))
{
    setAttribute(Qt::WA_DeleteOnClose);
    Theme::SetStyle(this, "ProgressInfoBar { background: @control; border: 1px solid @edge; border-radius: 6px; }");
    auto* closeButton = new TransparentToolButton(QIcon(Theme::Icon("close.png")), this);
    connect(closeButton, &QAbstractButton::clicked, this, &QWidget::close);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 8, 8);
    layout->setSpacing(10);
    for (QWidget* widget : std::initializer_list<QWidget*>{new Spinner(this, 20), m_title, m_content, closeButton})
        layout->addWidget(widget);
    window->installEventFilter(this);
}

void ProgressInfoBar::setTitle(const QString& title)
{
    m_title->setText(title);
    Place();
}

void ProgressInfoBar::setContent(const QString& content)
{
    m_content->setText(content);
    Place();
}

void ProgressInfoBar::Finish(bool succeeded)
{
    auto* spinner = findChild<Spinner*>();
    // A second call finds no spinner, so the first result stays.
    if (!spinner)
        return;
    auto* mark = new QLabel(this);
    mark->setPixmap(
        QIcon(succeeded ? Theme::Icon("CheckBoxSel.png") : Theme::Icon("Failed.png")).pixmap(spinner->size()));
    // replaceWidget hands back the old layout item, which the caller must delete; the spinner
    // itself is a separate object.
    delete layout()->replaceWidget(spinner, mark);
    delete spinner;
}

bool ProgressInfoBar::eventFilter(QObject* /*watched*/, QEvent* event)
{
    if (event->type() == QEvent::Resize)
        Place();
    // Returning false lets the window handle its own event.
    return false;
}

void ProgressInfoBar::showEvent(QShowEvent* /*event*/)
{
    Place();
    raise();
}

void ProgressInfoBar::Place()
{
    // The size must be settled first, as the position depends on it: a 300 pixel notice in a 1000
    // pixel window goes to x = 676.
    adjustSize();
    move(parentWidget()->width() - width() - 24, 48);
}
