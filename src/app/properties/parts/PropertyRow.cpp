/*
 * Keeps a slider and a number box in step on one value and reports user changes as a single signal
 * with a commit flag. ShowValue sets both controls with their signals blocked, so showing a value
 * does not read as an edit. Slider moves go through ShowValue before they are reported, while box
 * changes go through OnBoxChanged, which holds back half-typed numbers until FinishTyping. The
 * m_typing and m_dragged flags tell these paths apart, and CancelTyping clears both.
 */
#include "properties/parts/PropertyRow.h"

#include "kit/Labels.h"
#include "shell/controls/DoubleNumberBox.h"
#include "shell/controls/U7Slider.h"

#include <QHBoxLayout>
#include <QLineEdit>

#include <cmath>

namespace {

constexpr int kCaptionWidth = 84;
constexpr QSize kBoxSize{92, 26};
constexpr double kSameValue = 1e-6;

} // namespace

CaptionRow::CaptionRow(const QString& caption, QWidget* parent)
    : QWidget(parent), m_row(new QHBoxLayout(this)), m_caption(MakeLabel(caption, this))
{
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(10);
    m_caption->setMinimumWidth(kCaptionWidth);
    m_row->addWidget(m_caption);
}

PropertyRow::PropertyRow(const QString& caption, const NumberRange& range, const QString& unit, QWidget* parent)
    : CaptionRow(caption, parent),
      m_scale(std::pow(10.0, range.decimals)),
      m_slider(nullptr),
      m_box(new DoubleNumberBox(this)),
      m_mixedAt(range.mixedAt)
{
    if (range.slider) {
        m_slider = new U7Slider(this);
        Row()->addWidget(m_slider, 1);
        connect(m_slider, &QSlider::valueChanged, this, [this](int position) {
            // Moves with the handle held are previews; the flag lets the release send the last
            // value once more with commit true, while a release without a move sends nothing.
            m_dragged = m_slider->isSliderDown();
            ShowValue(position / m_scale);
            Q_EMIT edited(position / m_scale, !m_dragged);
        });
        connect(m_slider, &QSlider::sliderReleased, this, [this] {
            if (std::exchange(m_dragged, false))
                Q_EMIT edited(m_slider->value() / m_scale, true);
        });
    } else {
        Row()->addStretch();
    }
    m_box->setFixedSize(kBoxSize);
    m_box->SetDecimals(range.decimals);
    m_box->SetStep(range.decimals > 0 ? 0.1 : 1);
    m_box->SetDefault(range.mixedAt.value_or(0));
    m_box->GetLabel()->setText(unit);
    Row()->addWidget(m_box);
    SetRange(range.minimum, range.maximum);
    connect(m_box, &DoubleNumberBox::numberChanged, this, &PropertyRow::OnBoxChanged);
    connect(m_box->GetEdit(), &QLineEdit::textEdited, this, [this] { m_typing = true; });
    connect(m_box->GetEdit(), &QLineEdit::editingFinished, this, &PropertyRow::FinishTyping);
}

void PropertyRow::SetRange(double minimum, double maximum)
{
    m_box->SetMin(minimum);
    m_box->SetMax(maximum);
    if (m_slider) {
        const QSignalBlocker quiet(m_slider);
        // Slider positions are whole numbers, so with one decimal a range of 0.1 to 8 becomes 1 to
        // 80.
        m_slider->setRange(qRound(minimum * m_scale), qRound(maximum * m_scale));
    }
}

void PropertyRow::ShowValue(std::optional<double> value)
{
    if (m_typing)
        return;
    m_shown = value;
    const QSignalBlocker quietBox(m_box);
    if (!value)
        m_box->SetMixed();
    else
        m_box->SetValue(*value);
    // The slider follows the number the box ended up with, so 1.5 at two decimals is position 150;
    // when mixed it rests at m_mixedAt, or stays put without one.
    const std::optional<double> position = value ? std::optional(m_box->value()) : m_mixedAt;
    if (m_slider && position && !m_slider->isSliderDown()) {
        const QSignalBlocker quietSlider(m_slider);
        m_slider->setValue(qRound(*position * m_scale));
    }
}

void PropertyRow::SetStep(double step)
{
    m_box->SetStep(step);
}

void PropertyRow::CancelTyping()
{
    m_typing = m_dragged = false;
    m_box->GetEdit()->setModified(false);
}

void PropertyRow::OnBoxChanged(double value)
{
    // A number is one edit however many keys it takes.
    if (m_typing && m_box->GetEdit()->isModified())
        return;
    // Cleared before the signal, since ShowValue called by a listener would otherwise return
    // without showing anything.
    m_typing = false;
    const double number = std::round(value * m_scale) / m_scale;
    // The value that the clips have already is no edit, and leaves no empty undo step.
    if (m_shown && std::abs(*m_shown - number) < kSameValue)
        return;
    Q_EMIT edited(number, true);
}

void PropertyRow::FinishTyping()
{
    if (std::exchange(m_typing, false) && !m_box->IsMixed())
        OnBoxChanged(m_box->value());
}
