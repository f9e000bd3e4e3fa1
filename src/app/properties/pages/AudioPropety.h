#pragma once

#include "properties/PropertyTabsHost.h"

/// The host of sound clips, one or several: "基础" (volume and fades) and "调速" (play speed), both made with the
/// host. Every binding and refresh reaches both pages, the play head only the first (the speed has no keys), and
/// unbinding drops the clips from both. Of the page ids only `Audio_Speed` switches to its page. GUI thread.
class AudioPropety : public PropertyTabsHost {
    Q_OBJECT

public:
    explicit AudioPropety(QWidget* parent);
};
