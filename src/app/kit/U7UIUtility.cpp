/*
 * Helps widgets with layouts, line edits, style sheets and language changes, and finds the window
 * that others can attach to. The functions keep no state of their own. What they create is owned
 * by the parent or line edit passed in, so callers need not delete it.
 */
#include "kit/U7UIUtility.h"

#include "kit/Theme.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidgetAction>

namespace U7UIUtility {
namespace {

// The action belongs to the edit and takes over the widget, so both go when the edit does.
void PlaceInEdit(QLineEdit* edit, QWidget* widget, QLineEdit::ActionPosition position)
{
    widget->setStyleSheet("background: transparent; border: none;");
    auto* action = new QWidgetAction(edit);
    action->setDefaultWidget(widget);
    edit->addAction(action, position);
}

} // namespace

void ClearLayout(QLayout* layout)
{
    // takeAt gives null once the layout is empty, which ends the loop. The item is ours after
    // that, and the pointer deletes it at the end of each round.
    while (const std::unique_ptr<QLayoutItem> item{layout->takeAt(0)}) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            // Deletion waits for the event loop, as the call may come from a signal of this very
            // widget.
            widget->deleteLater();
        } else if (item->layout()) {
            // A nested layout is its own item: it is emptied here and then deleted with the item.
            ClearLayout(item->layout());
        }
    }
}

QFrame* CreateVerticleLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    // The name is what the style sheet below selects by; the two must stay alike.
    line->setObjectName("line_verticle");
    line->setFrameStyle(QFrame::VLine | QFrame::Plain);
    line->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    line->setFixedWidth(1);
    Theme::SetStyle(line, "#line_verticle { color: @separator; background: @separator; }");
    return line;
}

QMainWindow* GetMainWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<QMainWindow*>(widget))
            return window;
    }
    return nullptr;
}

QWidget* GetTopLevelWidget()
{
    if (QWidget* editor = GetMainWindow())
        return editor;
    // Menus, tooltips and splash screens are top-level too, and may be deleted with a message still on them.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        const bool isWindow = widget->windowType() == Qt::Window || widget->windowType() == Qt::Dialog;
        if (isWindow && widget->isVisible() && !widget->parentWidget() && !widget->testAttribute(Qt::WA_DeleteOnClose))
            return widget;
    }
    return nullptr;
}

double GetScreenScale()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // 144 dots per inch give 1.5. Without a screen the scale is 1.
    return screen ? screen->logicalDotsPerInchX() / 96 : 1;
}

void PaintDialogLightFrame(QPainter& painter, const QRectF& rect, int radius)
{
    painter.setBrush(Qt::NoBrush);
    painter.setPen(Theme::kLine);
    // Half a pixel inwards puts the line on pixel centres: a rectangle from 0 to 100 is drawn from
    // 0.5 to 99.5, so a thin line stays sharp and inside.
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

void SetEditAction(QLineEdit* edit, const QString& iconPath, QLineEdit::ActionPosition position)
{
    auto* icon = new QLabel;
    icon->setPixmap(QPixmap(iconPath));
    icon->setAlignment(Qt::AlignCenter);
    PlaceInEdit(edit, icon, position);
    Theme::SetStyle(
        edit, "QLineEdit { border: 1px solid @text; border-radius: 2px; background: transparent; color: @text; }");
}

QPushButton* SetEditTrailingAction(QLineEdit* edit, const QString& iconPath)
{
    edit->setEchoMode(QLineEdit::Password);
    return SetEditTrailingAction2(edit, iconPath);
}

QPushButton* SetEditTrailingAction2(QLineEdit* edit, const QString& iconPath)
{
    const QPixmap picture(iconPath);
    auto* button = new QPushButton(picture, {});
    button->setIconSize(picture.size());
    button->setFixedSize(picture.size());
    PlaceInEdit(edit, button, QLineEdit::TrailingPosition);
    // Keeps typed text from running under the button: a picture 16 wide reserves 20.
    edit->setTextMargins(0, 0, picture.width() + 4, 0);
    return button;
}

void notifyLanguageChanged()
{
    // Waits for the event loop, so the code that changes the language finishes first. Each call
    // queues its own round.
    QTimer::singleShot(0, qApp, [] {
        // A widget that translates itself may delete others.
        const QWidgetList all = QApplication::allWidgets();
        // The list is a copy of guarded pointers: one whose widget has been deleted during the
        // round turns null and is skipped.
        for (const QPointer<QWidget>& widget : QList<QPointer<QWidget>>(all.begin(), all.end())) {
            QEvent event(QEvent::LanguageChange);
            if (widget && widget->windowType() != Qt::Popup)
                QCoreApplication::sendEvent(widget, &event);
        }
    });
}

void SetStyleProperty(QWidget* widget, const char* name, const QVariant& value)
{
    widget->setProperty(name, value);
    // A style sheet does not look at a property again when it changes; taking the style off and
    // putting it on makes its selectors match anew.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

} // namespace U7UIUtility
