#pragma once

#include "properties/parts/SliderDrag.h"
#include "shell/controls/U7FloatSlider.h"

#include <functional>
#include <string>

class U7TrackClip;
class U7Transition;

/// Sliders bound to one property of one clip (or transition), which share one drag recorder (SliderDrag). While the
/// handle is held each value is applied without an undo step, so that the monitor follows; the release applies the
/// last value once more as one undo step that returns to the value and text at press; a press that moves nothing
/// leaves none. A change while the handle is
/// not held (keys, a linked box) is one undo step of its own. Unbound, a slider applies nothing and still emits its
/// signals for the page. GUI thread; the page binds a clip only while it lives, and drops it (`SetClip(nullptr)`) when
/// the panel lets the clip go.

class U7FloatPropertySlider : public U7FloatSlider {
    Q_OBJECT

public:
    explicit U7FloatPropertySlider(QWidget* parent = nullptr);

    /// Another clip, bound while the handle is held, does not inherit the first one's state at press.
    void SetClip(U7TrackClip* clip);
    U7TrackClip* GetClip() const { return m_clip; }
    void SetProperty(const std::string& key) { m_key = key; }
    /// The commands also lay the timeline out anew and recount its length, as a play speed needs.
    void SetUpdateScene(bool on) { m_updateScene = on; }
    /// Called at release with (value at press, value at release) in place of the recorded command.
    void SetApplyFunction(std::function<void(float, float)> apply) { m_apply = std::move(apply); }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void onValueChanged(double value);
    void onSliderReleased();

    U7TrackClip* m_clip = nullptr;
    std::string m_key;
    SliderDrag m_drag;
    bool m_updateScene = false;
    std::function<void(float, float)> m_apply;
};

/// Edits a transition's length: it shows seconds, the transition stores milliseconds.
class U7FloatTransitionPropertySlider : public U7FloatSlider {
    Q_OBJECT

public:
    explicit U7FloatTransitionPropertySlider(QWidget* parent = nullptr);

    void SetTransition(U7Transition* transition) { m_transition = transition; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void onValueChanged(double value);
    void onSliderReleased();

    U7Transition* m_transition = nullptr;
    SliderDrag m_drag;
};

class U7IntPropertySlider : public U7Slider {
    Q_OBJECT

public:
    explicit U7IntPropertySlider(QWidget* parent = nullptr);

    /// Another clip, bound while the handle is held, does not inherit the first one's state at press.
    void SetClip(U7TrackClip* clip);
    U7TrackClip* GetClip() const { return m_clip; }
    void SetProperty(const std::string& key) { m_key = key; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void onValueChanged(int value);
    void onSliderReleased();

    U7TrackClip* m_clip = nullptr;
    std::string m_key;
    SliderDrag m_drag;
};

/// Edits a keyframed property at the play head: a key there when the property has keys, else its value.
class U7IntAnimPropertySlider : public U7Slider {
    Q_OBJECT

public:
    explicit U7IntAnimPropertySlider(QWidget* parent = nullptr);

    /// Another clip, bound while the handle is held, does not inherit the first one's state at press.
    void SetClip(U7TrackClip* clip);
    U7TrackClip* GetClip() const { return m_clip; }
    void SetProperty(int id) { m_id = id; }
    int GetProperty() const { return m_id; }
    /// The property gets position / divisor + offset; a divisor of 1 writes whole numbers.
    void SetValueScale(int divisor, float offset);
    /// The text that a position writes, as the slider writes it.
    std::string ValueText(int position) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void onValueChanged(int value);
    void onSliderReleased();

    U7TrackClip* m_clip = nullptr;
    int m_id = 0;
    int m_divisor = 1;
    float m_offset = 0;
    SliderDrag m_drag;
};

/// Edits a scale (the property of its id; the one of id + 1 is the other axis). With keep-ratio the other axis keeps
/// its proportion to this one, as they stand at the play head.
class U7ScalePropertySlider : public U7Slider {
    Q_OBJECT

public:
    explicit U7ScalePropertySlider(QWidget* parent = nullptr);

    /// Another clip, bound while the handle is held, does not inherit the first one's state at press.
    void SetClip(U7TrackClip* clip);
    U7TrackClip* GetClip() const { return m_clip; }
    void SetProperty(int id) { m_id = id; }
    void SetScaleDivisor(int divisor) { m_divisor = divisor > 0 ? divisor : 1; }
    void SetKeepRatio(bool on) { m_keepRatio = on; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void onValueChanged(int value);
    void onSliderReleased();

    U7TrackClip* m_clip = nullptr;
    int m_id = 2;
    int m_divisor = 1;
    bool m_keepRatio = false;
    /// The scale's text at press, and the other axis's with keep-ratio.
    SliderDrag m_drag;
};
