#pragma once

#include "shell/controls/PropertyContentWidgetBase.h"

/// The voice change of a video's sound, which is not offered yet: the page says that it is coming.
class VideoAudioVoiceChangePropertySub : public PropertyContentWidgetBase {
    Q_OBJECT

public:
    explicit VideoAudioVoiceChangePropertySub(QWidget* parent);

    QWidget* SetupContentUI() override;
};
