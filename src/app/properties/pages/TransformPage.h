#pragma once

#include "properties/video/VideoBasePropertyBaseSub.h"

/// The placement of a text or a decorated letter, below the wording that it shows.
class TransformPage : public VideoBasePropertyBaseSub {
    Q_OBJECT

public:
    TransformPage(PropertyPageId id, QWidget* parent);

private:
    void AddWording();
};
