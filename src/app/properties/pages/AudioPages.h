#pragma once

#include "properties/ClipPage.h"

/// The volume and the fades of sound and video clips.
class AudiBasePropety : public ClipPage {
    Q_OBJECT

public:
    AudiBasePropety(PropertyPageId id, QWidget* parent);
};

/// The constant play speed of sound clips.
class AudioSpeedPropety : public ClipPage {
    Q_OBJECT

public:
    AudioSpeedPropety(PropertyPageId id, QWidget* parent);
};
