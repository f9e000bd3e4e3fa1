#include "kit/DialogBase.h"

#include "kit/Buttons.h"
#include "kit/Labels.h"
#include "kit/U7UIUtility.h"
#include "kit/WindowGrip.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScreen>

DialogBase::DialogBase(QWidget* parent, const QColor& background, bool resizable)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_background(background),
      m_grip(new WindowGrip(this, resizable))
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void DialogBase::setVisible(bool visible)
{
    // QDialog centres itself only after its native window exists. Under a busy window manager Qt can then take the
    // window to be at the screen's corner, and opens menus and popups there.
    if (visible && !windowHandle() && !testAttribute(Qt::WA_Moved)) {
        if (!testAttribute(Qt::WA_Resized))
            adjustSize();
        const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
        const QRect room = (owner ? owner : this)->screen()->availableGeometry();
        const QPoint corner = (owner && owner->isVisible() ? owner->geometry() : room).center() - rect().center();
        move(std::max(std::min(corner.x(), room.right() + 1 - width()), room.left()),
             std::max(std::min(corner.y(), room.bottom() + 1 - height()), room.top()));
    }
    QDialog::setVisible(visible);
}

QHBoxLayout* DialogBase::MakeTitleRow(const QString& title)
{
    setWindowTitle(title);
    auto* close = new TransparentToolButton(QIcon(Theme::Icon("close.png")), this);
    close->setObjectName("closeButton");
    close->setFocusPolicy(Qt::NoFocus);
    connect(close, &QAbstractButton::clicked, this, &QDialog::reject);

    auto* row = new QHBoxLayout;
    row->addWidget(new StrongBodyLabel(title, this), 1);
    row->addWidget(close);
    return row;
}

void DialogBase::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_background);
    painter.drawRoundedRect(rect(), Theme::kWindowRadius, Theme::kWindowRadius);
    U7UIUtility::PaintDialogLightFrame(painter, rect(), Theme::kWindowRadius);
}
