#pragma once

#include "properties/ClipPropertyWidgetInterface.h"
#include "properties/PropertyWidgetBase.h"

#include <QPointer>

class VideoSpeedPropertyCurveSub;
class VideoSpeedPropertyNormalSub;

/// The speed tab of the video host: the normal speed page "常规变速", made with the tab, and the curve speed page
/// "曲线变速", made when first shown. The curve works on one clip and is offered only for one; under a
/// multi-selection it holds none. Unbinding drops the clips of both. GUI thread.
class VideoSpeedPropertySub : public PropertySubWidgetBase, public ClipPropertyWidgetInterface {
    Q_OBJECT

public:
    explicit VideoSpeedPropertySub(QWidget* parent);

    void BindTrackClip(U7TrackClip* clip) override;
    void BindTrackClips(const std::vector<U7TrackClip*>& clips) override;
    void UnbindTrackClip() override;
    void UpdateClipProperty(U7TrackClip* clip) override;
    void UpdateClipProperties(const std::vector<U7TrackClip*>& clips) override;
    /// Neither page shows keyed values: the curve page follows the play head by itself.
    void UpdateClipAnimProperty(const U7Time& /*time*/) override {}

protected:
    QWidget* ConstructSubPage(PropertyPageId id) override;

private:
    VideoSpeedPropertyNormalSub* m_normal;
    QPointer<VideoSpeedPropertyCurveSub> m_curve;
};
