#pragma once

#include <QWidget>

class DoubleNumberBox;
class QLabel;
class U7Slider;
class U7TextClip;

/// How long one round of a text's loop animation lasts, in tenths of a second from 0.1 s up to what the clip leaves
/// beside its enter and exit animations, and at most 10 s: a caption, a slider and a box. It hides itself unless the
/// text has a loop animation. Like the length bars it does not edit the clip: it asks for each cycle through
/// `cycleEdited`, and is told of the clip's change through `SyncFromClip`. It holds the clip it is given and nothing
/// else. GUI thread.
class TextAnimCycleBar : public QWidget {
    Q_OBJECT

public:
    explicit TextAnimCycleBar(QWidget* parent);

    /// Null unbinds and hides the bar.
    void SetClip(U7TextClip* clip);
    void SyncFromClip();
    void Retranslate();

Q_SIGNALS:
    /// A cycle within its limits, rounded to a tenth. `commit` is false for the steps of a drag, and true for its end
    /// and for every edit of the box.
    void cycleEdited(double seconds, bool commit);

private:
    void ApplyCycle(double seconds, bool commit);
    void OnBoxChanged(double seconds);
    void OnSliderChanged(int position);
    void OnSliderReleased();
    double Longest() const;

    U7TextClip* m_clip = nullptr;
    QLabel* m_caption;
    U7Slider* m_slider;
    DoubleNumberBox* m_box;
    /// While the bar writes its own controls, whose signals then change nothing.
    bool m_syncing = false;
};
