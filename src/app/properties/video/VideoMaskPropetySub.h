#pragma once

#include "properties/ClipPage.h"

class QLabel;
class QPushButton;

/// One shape of the mask: an icon on a tile over its caption.
class VideoMaskItem : public QWidget {
    Q_OBJECT

public:
    VideoMaskItem(const QString& caption, const QString& icon, QWidget* parent);

    QWidget* GetWidget() const { return m_tile; }
    QPushButton* GetButton() const { return m_button; }
    QLabel* GetLabel() const { return m_label; }

private:
    QWidget* m_tile;
    QPushButton* m_button;
    QLabel* m_label;
};

/// The mask of one video, sticker or effect clip: its shape, then its keyframed position, rotation, width, height and
/// feather, its ratio lock and whether it is inverted. Every edit is a command; the page only shows the clip.
class VideoMaskPropetySub : public ClipPage {
    Q_OBJECT

public:
    explicit VideoMaskPropetySub(QWidget* parent);

private:
    void AddShapes();
    void AddPosition();
    void AddSize();
    void AddFeatherAndInvert();
    void HandleMaskBtnClicked(int index);
    void UpdateBtnStatus(int index);

    std::vector<VideoMaskItem*> m_items;
};
