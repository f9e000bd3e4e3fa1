#pragma once

#include <QAbstractSlider>

#include <string>
#include <utility>
#include <vector>

/// What a slider bound to a property keeps of one drag: the value and the stored texts at press, which the drag's one
/// undo step at release returns to. The steps between only show. A change while the handle is not held (keys, a
/// linked box) is an undo step of its own. Owned by its slider; GUI thread.
class SliderDrag {
public:
    /// At press, with what the bound clip or transition holds of each property that the drag changes.
    void Press(double value, std::vector<std::string> texts)
    {
        m_pressed = true;
        m_value = value;
        m_texts = std::move(texts);
    }
    /// Another clip is bound, or none: what was kept at press is not its.
    void Forget()
    {
        m_pressed = false;
        m_texts.clear();
    }
    /// Runs `apply` as the drag's last step, the one that is recorded, and ends the drag. A press that moved nothing
    /// (one on the handle, let go where it was taken) is no edit and leaves no undo step.
    template <class Apply>
    void Release(bool moved, Apply&& apply)
    {
        if (moved) {
            m_releasing = true;
            std::forward<Apply>(apply)();
            m_releasing = false;
        }
        m_pressed = false;
    }

    /// Whether the change now made is an undo step: the release, or a change made without the handle held.
    bool Records(const QAbstractSlider& slider) const { return m_releasing || !slider.isSliderDown(); }
    double ValueAtPress() const { return m_value; }
    /// The text at press of the drag's `index`th property, while its release applies; null at any other time, and
    /// when nothing was kept for that property.
    const std::string* TextAtPress(std::size_t index = 0) const
    {
        if (!m_releasing || !m_pressed || index >= m_texts.size() || m_texts[index].empty())
            return nullptr;
        return &m_texts[index];
    }

private:
    bool m_pressed = false;
    bool m_releasing = false;
    double m_value = 0;
    std::vector<std::string> m_texts;
};
