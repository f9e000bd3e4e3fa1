#pragma once

#include "properties/ClipPage.h"

class QLabel;
class QPushButton;

/// The colour key of one video or sticker clip: a colour picked from the monitor is keyed out with a chosen
/// intensity and transparency. While picking, the pointer's colour shows live without entering the history; the
/// click on the clip is one undo step that restores the colour from before the picking. A sticker also has the smart
/// cut-out: switching it on asks DecalCutOutManager for the picture's cut-out, whose progress the page shows.
class VideoColorFilterPropetySub : public ClipPage {
    Q_OBJECT

public:
    explicit VideoColorFilterPropetySub(QWidget* parent);
    ~VideoColorFilterPropetySub() override;

    bool IsPicking() const { return m_picking; }

protected:
    void OnBound() override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void AddCutoutRows();
    void onCutoutTaskUpdate(const QString& clipId, int percent);
    void HandlePickColorBtnClick();
    void StopPicking();
    /// The colour of the bound clip under that point of the screen; invalid outside the monitor or the clip.
    QColor ColourAt(const QPoint& global) const;
    void PickColor(const QPoint& global, bool live);

    QList<QWidget*> m_cutoutRows;
    QLabel* m_progress = nullptr;
    QPushButton* m_pickButton;
    QLabel* m_swatch;
    bool m_picking = false;
    /// The steps of one picking, which end in one recorded step or none.
    PropertyBatchApply m_pick;
    bool m_shownLive = false;
    /// The colour and the id of the clip when the picking began.
    QColor m_before;
    QString m_pickedClip;
};
