#pragma once

#include <QObject>

#include <vector>

class PchipCurveEditor;
class QCheckBox;
class QWidget;
class TextPropertySub;

/// Text along a path: on or off (which switches text animations off, after asking), where on the path the text
/// starts, how long one run takes and whether it repeats, the reset of the path, and the curve that maps the time of
/// a run to the distance travelled. Owned by its page.
class TextPathSection : public QObject {
    Q_OBJECT

public:
    explicit TextPathSection(TextPropertySub& page);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddSettings();
    void AddCurve();
    void EnableClicked(bool checked);
    void ResetPaths();
    void WriteCurve(const std::vector<QPointF>& points, bool record);
    void ShowCurve();

    TextPropertySub& m_page;
    QCheckBox* m_enable = nullptr;
    /// Shown while every bound clip has its text on a path.
    std::vector<QWidget*> m_settings;
    PchipCurveEditor* m_curve = nullptr;
    bool m_curveEdited = false;
    /// Where the play head stands in the clip, 0 to 1: where the add button puts a point.
    double m_marker = 0;
};
