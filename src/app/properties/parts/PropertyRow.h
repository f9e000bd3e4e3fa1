#pragma once

#include <QWidget>

#include <optional>

class DoubleNumberBox;
class QHBoxLayout;
class U7Slider;

/// A caption, to which controls are added from left to right.
class CaptionRow : public QWidget {
    Q_OBJECT

public:
    explicit CaptionRow(const QString& caption, QWidget* parent = nullptr);

    QHBoxLayout* Row() const { return m_row; }

private:
    QHBoxLayout* m_row;
};

struct NumberRange {
    double minimum = -1e9;
    double maximum = 1e9;
    int decimals = 0;
    bool slider = true;

    static NumberRange Unbounded(int decimals) { return {.decimals = decimals, .slider = false}; }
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
    /// What the clips hold, before the controls clamp it; none when mixed.
    std::optional<double> m_shown;
};
