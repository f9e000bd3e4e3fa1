#include "kit/DialogBase.h"

#include "kit/Buttons.h"
#include "kit/Labels.h"
#include "kit/U7UIUtility.h"
#include "kit/WindowGrip.h"

#include <QHBoxLayout>
#include <QPainter>

DialogBase::DialogBase(QWidget* parent, const QColor& background, bool resizable)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_background(background),
      m_grip(new WindowGrip(this, resizable))
{
    setAttribute(Qt::WA_TranslucentBackground);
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
