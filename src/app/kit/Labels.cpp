/*
 * Gives labels their theme colour and size through one style sheet, and prepares long text for
 * wrapping.
 */
#include "kit/Labels.h"

#include "kit/Theme.h"

namespace {

void SetLook(QLabel* label, const QString& color, int pixelSize)
{
    // Without this, text that looks like markup would be rendered as such.
    label->setTextFormat(Qt::PlainText);
    Theme::SetStyle(label, QString("QLabel { background: transparent; border: none; color: %1; font-size: %2px; }")
                               .arg(color)
                               .arg(pixelSize));
}

} // namespace

StrongBodyLabel::StrongBodyLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    // The weight is set on the font because the style sheet names only colour and size.
    QFont strong = font();
    strong.setWeight(QFont::DemiBold);
    strong.setPixelSize(14);
    setFont(strong);
    SetLook(this, "@text", 14);
}

SubtitleLabel::SubtitleLabel(const QString& text, QWidget* parent) : StrongBodyLabel(text, parent)
{
    // The base constructor has already asked for 14 pixels; this later call makes it 20.
    SetLook(this, "@text", 20);
}

QLabel* MakeLabel(const QString& text, QWidget* parent, const QString& color, int pixelSize)
{
    auto* label = new QLabel(text, parent);
    SetLook(label, color, pixelSize);
    return label;
}

QString BreakableAnywhere(const QString& text)
{
    // Qt breaks a line at a zero-width space and draws nothing for it.
    constexpr QChar kBreak(0x200B);
    constexpr int kLongestRun = 16;
    QString breakable;
    breakable.reserve(text.size() + text.size() / kLongestRun);
    int run = 0;
    for (const QChar c : text) {
        breakable.append(c);
        // Text can already wrap at a space or between East Asian characters, so the count
        // restarts.
        if (c.isSpace() || c.unicode() >= 0x2E80) {
            // Forty letters in a row get a break after the 16th and the 32nd.
            run = 0;
        } else if (QStringView(u"/\\_.:=&?-").contains(c) || ++run >= kLongestRun) {
            breakable.append(kBreak);
            run = 0;
        }
    }
    return breakable;
}
