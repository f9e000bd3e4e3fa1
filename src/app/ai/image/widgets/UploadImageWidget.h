#pragma once

#include "shell/controls/ClickableWidget.h"

/// The tile that invites one to add pictures: a dotted box with an upload icon and "上传图片". It only paints and
/// reports clicks; its owner decides what a click does. GUI thread.
class UploadImageWidget : public ClickableWidget {
    Q_OBJECT

public:
    explicit UploadImageWidget(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

/// The dotted box of the upload tiles: a rounded plate, a dotted edge, the upload icon and a caption whose band starts
/// that far below the middle.
void PaintUploadBox(QWidget& box, const QString& caption, int captionTop);
