#pragma once

#include "properties/ClipPropertyWidgetInterface.h"
#include "properties/PropertyWidgetBase.h"

class AudiBasePropety;
class VideoAudioVoiceChangePropertySub;

/// The sound tab of the video host: the sound's own base page (volume and fades, as for a sound clip) and the voice
/// change, made when first shown. Binding and refreshing reach the base page. GUI thread.
class VideoAudioPropertySub : public PropertySubWidgetBase, public SinglePageClipPropertyWidget {
    Q_OBJECT

public:
    explicit VideoAudioPropertySub(QWidget* parent);

protected:
    QWidget* ConstructSubPage(PropertyPageId id) override;

private:
    VideoAudioPropertySub(QWidget* parent, AudiBasePropety* base);

    VideoAudioVoiceChangePropertySub* m_voiceChange = nullptr;
};
