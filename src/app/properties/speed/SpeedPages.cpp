/*
 * Registers two page makers, one for the plain speed page and one for the curve page; each creates
 * a new widget under the parent it is called with.
 */
#include "properties/speed/SpeedPages.h"

#include "properties/speed/VideoSpeedPropertyCurveSub.h"
#include "properties/speed/VideoSpeedPropertyNormalSub.h"
#include "shell/Features.h"
#include "shell/PropertyPageId.h"

void RegisterSpeedPages()
{
    using Factories = Features::Pages<PropertyPageId>;
    Factories::Register(PropertyPageId::Video_Speed,
                        [](QWidget* parent) { return new VideoSpeedPropertyNormalSub(parent); });
    Factories::Register(PropertyPageId::Video_Curve_Speed,
                        [](QWidget* parent) { return new VideoSpeedPropertyCurveSub(parent); });
}
