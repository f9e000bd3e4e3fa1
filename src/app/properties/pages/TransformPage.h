#pragma once

#include "properties/ClipPage.h"

/// The placement of any clips with a picture. Above it the wording of a text, and below it the blending of videos
/// and stickers.
class TransformPage : public ClipPage {
    Q_OBJECT

public:
    TransformPage(PropertyPageId id, QWidget* parent);

private:
    void AddWording();
    void AddScale();
    void AddPosition();
    void AddAlignment();
    void AddBlend();
    void ResetPlacement();
};
