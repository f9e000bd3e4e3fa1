#pragma once

#include "kit/TimeScale.h"

#include <QWidget>

#include <functional>

class DoubleNumberBox;
class QLabel;
class U7TextClip;
class U7TrackClip;
class ClipAnimDurationBar;

/// Calls `apply` with each number that the box is given: a typed one once, when typing ends, however many keys it
/// took; a step or a set value at once. Nothing while `quiet` says so.
void ConnectTypedNumber(DoubleNumberBox* box, QObject* context, std::function<bool()> quiet,
                        std::function<void(double)> apply);

/// The painted track of a clip's length, with a handle for the end of its enter animation and one for the start of
/// its exit animation; each handle points towards the middle of the clip. It shows and moves what its bar reads of
/// the clip. Owned by its bar. GUI thread.
class ClipAnimDurationSlider : public QWidget {
    Q_OBJECT

public:
    enum class DragHandle { None, Enter, Exit };

    explicit ClipAnimDurationSlider(ClipAnimDurationBar* bar);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF Track() const;
    /// The clip's length across the track.
    TimeScale Axis() const;
    double EnterX() const;
    double ExitX() const;
    DragHandle HitTest(const QPoint& point) const;
    bool ShowEnter() const;
    bool ShowExit() const;
    void ApplyAtX(double x, bool commit);
    static void DrawHandle(QPainter& painter, double x, double y, bool enterSide);

    ClipAnimDurationBar* m_bar;
    DragHandle m_drag = DragHandle::None;
    /// How far from the handle's middle it was taken hold of.
    double m_grab = 0;
    double m_pressX = 0;
    bool m_moved = false;
};

/// The lengths of a picture's enter and exit animations: a caption, a box for each side that the clip has, and the
/// slider between them. It hides itself unless the clip has its own side's animation. It does not edit the clip: it
/// asks for each length through `durationEdited`, and is told of the clip's change through `SyncFromClip`. It holds
/// the clip it is given and nothing else. A text's bar reads the text's own animations instead. GUI thread.
class ClipAnimDurationBar : public QWidget {
    Q_OBJECT

public:
    enum class Slot { Enter, Exit };

    ClipAnimDurationBar(Slot slot, QWidget* parent);

    /// Null unbinds and hides the bar.
    void SetClip(U7TrackClip* clip);
    U7TrackClip* Clip() const { return m_clip; }
    void SyncFromClip();
    void Retranslate();

    double ClampEnter(double seconds) const;
    double ClampExit(double seconds) const;

Q_SIGNALS:
    /// A length, clamped to its side's limits and rounded to a hundredth. `commit` is false for the steps of a drag,
    /// and true for its end and for every edit of a box.
    void durationEdited(bool enter, double seconds, bool commit);

protected:
    /// With the slider that a text's bar brings.
    ClipAnimDurationBar(Slot slot, QWidget* parent, ClipAnimDurationSlider* (*makeSlider)(ClipAnimDurationBar*));

    // What the bar shows of its clip; false or 0 without one.
    virtual bool HasEnter() const;
    virtual bool HasExit() const;
    virtual double EnterSeconds() const;
    virtual double ExitSeconds() const;
    virtual double LongestEnter() const;
    virtual double LongestExit() const;

private:
    friend class ClipAnimDurationSlider;

    void ApplyDuration(bool enter, double seconds, bool commit);
    void ConnectBox(DoubleNumberBox* box, bool enter);
    void UpdateBoxRanges();
    void UpdateVisibility();
    double Shortest() const;

    Slot m_slot;
    U7TrackClip* m_clip = nullptr;
    QLabel* m_caption;
    DoubleNumberBox* m_enterBox;
    QLabel* m_enterUnit;
    ClipAnimDurationSlider* m_slider;
    DoubleNumberBox* m_exitBox;
    QLabel* m_exitUnit;
    /// While the bar writes its own controls, whose signals then change nothing.
    bool m_syncing = false;
};

/// The slider of a text's enter and exit lengths.
class TextAnimDurationSlider : public ClipAnimDurationSlider {
    Q_OBJECT

public:
    using ClipAnimDurationSlider::ClipAnimDurationSlider;
};

/// The lengths of a text's enter and exit animations, laid out and dragged as a picture's. GUI thread.
class TextAnimDurationBar : public ClipAnimDurationBar {
    Q_OBJECT

public:
    TextAnimDurationBar(Slot slot, QWidget* parent);

    /// Null unbinds and hides the bar.
    void SetClip(U7TextClip* clip);

protected:
    bool HasEnter() const override;
    bool HasExit() const override;
    double EnterSeconds() const override;
    double ExitSeconds() const override;
    double LongestEnter() const override;
    double LongestExit() const override;

private:
    const U7TextClip* Text() const;
};
