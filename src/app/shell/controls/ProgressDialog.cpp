#include "shell/controls/ProgressDialog.h"

#include "kit/Buttons.h"
#include "kit/Labels.h"
#include "kit/Theme.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>

namespace {

constexpr int kMargin = 10;
constexpr int kBarHeight = 10;
constexpr int kBarTop = 90;
/// Between the text's last line and the bar.
constexpr int kTextGap = 4;
/// The design's size of the text, and the smallest it shrinks to so that a long text is read whole above the bar.
constexpr int kTextPixels = 18;
constexpr int kSmallestTextPixels = 12;

void SetTextPixels(QLabel* label, int pixels)
{
    Theme::SetStyle(
        label, QString("QLabel { background: transparent; border: none; color: @text; font-size: %1px; }").arg(pixels));
}

} // namespace

ProgressDialog::ProgressDialog(const QString& text, QWidget* parent)
    : DialogBase(parent),
      m_label(MakeLabel(text, nullptr, "@text", kTextPixels)),
      m_bar(new QProgressBar),
      m_cancel(new PushButton(tr("取消")))
{
    setFixedSize(320, 215);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    // The parts lie where the design puts them, on a plate inside the dialog's margins.
    auto* plate = new QWidget(this);
    plate->setObjectName("centralWidget");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->addWidget(plate);

    m_label->setParent(plate);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    PlaceText();
    m_bar->setParent(plate);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(kBarHeight);
    m_bar->setGeometry(25, kBarTop, 250, kBarHeight);
    Theme::SetStyle(m_bar, "QProgressBar { color: @text; border-radius: 11px; background: @button; }");
    m_cancel->setParent(plate);
    m_cancel->setGeometry(100, 130, 100, 40);
    Theme::SetStyle(m_cancel, "QPushButton { background-color: @button; border-radius: 4px; color: @text; }");
    // A stray Return must not end a long job.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &ProgressDialog::reject);
}

void ProgressDialog::SetValue(int percent)
{
    SetProgress(percent);
    if (percent == 100)
        accept();
}

void ProgressDialog::SetProgress(int percent)
{
    m_bar->setValue(percent);
}

int ProgressDialog::GetValue() const
{
    return m_bar->value();
}

void ProgressDialog::SetText(const QString& text)
{
    m_label->setText(text);
    PlaceText();
}

void ProgressDialog::PlaceText()
{
    // One line fills the design's place; a longer text takes more lines about the same middle, as far as the room
    // above the bar allows, and a text that would still not fit there is drawn smaller.
    const QRect line(20, 50, 260, 21);
    const int room = kBarTop - kTextGap;
    int pixels = kTextPixels;
    SetTextPixels(m_label, pixels);
    while (m_label->heightForWidth(line.width()) > room && pixels > kSmallestTextPixels)
        SetTextPixels(m_label, --pixels);
    const int height = std::max(line.height(), m_label->heightForWidth(line.width()));
    const int top = std::clamp(line.center().y() - height / 2, 0, std::max(0, room - height));
    m_label->setGeometry(line.x(), top, line.width(), height);
}

void ProgressDialog::SetBtnLabel(const QString& text)
{
    m_cancel->setText(text);
}

void ProgressDialog::SetNoCloseButton(bool hidden)
{
    m_cancel->setHidden(hidden);
}

void ProgressDialog::reject()
{
    if (m_cancel->isHidden())
        return;
    if (!m_cancelled.exchange(true))
        Q_EMIT Canceled();
    if (m_staysUntilEnded) {
        m_cancel->setEnabled(false);
        return;
    }
    QDialog::reject();
}

void ProgressDialog::closeEvent(QCloseEvent* event)
{
    // Only the window manager's request is the user's.
    if (event->spontaneous())
        QDialog::closeEvent(event);
    else if (isVisible())
        QDialog::reject();
}
