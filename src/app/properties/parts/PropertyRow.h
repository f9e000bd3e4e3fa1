#pragma once

#include "clipmodel/ParamSpec.h"

#include <QWidget>

#include <optional>

class AnimPropertyWidget;
class DoubleNumberBox;
class QHBoxLayout;
class QLabel;
class U7Slider;

/// A caption, to which controls are added from left to right.
class CaptionRow : public QWidget {
    Q_OBJECT

public:
    explicit CaptionRow(const QString& caption, QWidget* parent = nullptr);

    QHBoxLayout* Row() const { return m_row; }
    QLabel* Caption() const { return m_caption; }
    /// The keyframe buttons at the row's end; null without them.
    AnimPropertyWidget* KeyButtons() const { return m_keyButtons; }
    void SetKeyButtons(AnimPropertyWidget* buttons) { m_keyButtons = buttons; }

private:
    QHBoxLayout* m_row;
    QLabel* m_caption;
    AnimPropertyWidget* m_keyButtons = nullptr;
};

/// One number: a caption, a slider and a box.
class PropertyRow : public CaptionRow {
    Q_OBJECT

public:
    PropertyRow(const QString& caption, const NumberRange& range, const QString& unit = {}, QWidget* parent = nullptr);

    /// No value is the mixed state. Emits nothing, and leaves a number that is being typed alone.
    void ShowValue(std::optional<double> value);
    void SetRange(double minimum, double maximum);
    /// Drops a half-typed number.
    void CancelTyping();
    /// What the box's arrows add.
    void SetStep(double step);
    /// Null for a row without one.
    U7Slider* Slider() const { return m_slider; }
    DoubleNumberBox* Box() const { return m_box; }

Q_SIGNALS:
    /// `commit` is false for the steps of a drag, and true for its end and for every other change.
    void edited(double value, bool commit);

private:
    void OnBoxChanged(double value);
    void FinishTyping();

    /// Slider positions per unit.
    double m_scale;
    U7Slider* m_slider;
    DoubleNumberBox* m_box;
    bool m_typing = false;
    bool m_dragged = false;
    std::optional<double> m_mixedAt;
    /// What the clips hold, before the controls clamp it; none when mixed.
    std::optional<double> m_shown;
};
