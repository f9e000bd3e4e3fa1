#include "kit/Labels.h"

#include "kit/Theme.h"

namespace {

void SetLook(QLabel* label, const QString& color, int pixelSize)
{
    label->setTextFormat(Qt::PlainText);
    Theme::SetStyle(label, QString("QLabel { background: transparent; border: none; color: %1; font-size: %2px; }")
                               .arg(color)
                               .arg(pixelSize));
}

} // namespace

StrongBodyLabel::StrongBodyLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    QFont strong = font();
    strong.setWeight(QFont::DemiBold);
    strong.setPixelSize(14);
    setFont(strong);
    SetLook(this, "@text", 14);
}

SubtitleLabel::SubtitleLabel(const QString& text, QWidget* parent) : StrongBodyLabel(text, parent)
{
    SetLook(this, "@text", 20);
}

QLabel* MakeLabel(const QString& text, QWidget* parent, const QString& color, int pixelSize)
{
    auto* label = new QLabel(text, parent);
    SetLook(label, color, pixelSize);
    return label;
}
