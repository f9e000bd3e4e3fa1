#include "properties/pages/AudioPages.h"

#include "Audio/U7AudioClip.h"
#include "clips/VisualPropertyId.h"

AudiBasePropety::AudiBasePropety(PropertyPageId id, QWidget* parent) : ClipPage(id, parent)
{
    const int volumeId = id == PropertyPageId::Audio_Base ? U7AudioClip::kVolumeId : VisualPropertyId::Volume;
    AddRow("volume", tr("音量"), {0.1, 5, 1}, ClipValue::Animated(volumeId), Keys(volumeId));
    AddRow("fadeIn", tr("淡入时长"), {0, 10, 1}, ClipValue::Parameter("fade_in"), {}, tr("秒"));
    AddRow("fadeOut", tr("淡出时长"), {0, 10, 1}, ClipValue::Parameter("fade_out"), {}, tr("秒"));
}

AudioSpeedPropety::AudioSpeedPropety(PropertyPageId id, QWidget* parent) : ClipPage(id, parent)
{
    auto* row = Add(new PropertyRow(tr("倍速"), {0.1, 10, 1}));
    row->setObjectName("speed");
    // Only at the end of a drag: on its way a clip would push itself off its track, or squeeze its animations.
    connect(row, &PropertyRow::edited, this, [this](double speed, bool commit) {
        if (commit)
            PropertyBatchApply::ApplyPlaySpeed(Clips(), static_cast<float>(speed));
    });
    OnRefresh([=, this] { row->ShowValue(CommonValue(ClipValue::Parameter("play_speed"))); });
}
