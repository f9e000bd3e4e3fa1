/*
 * Decides from the values of one frame whether a parameter, or any of a group, would change a
 * pixel, which is what the header's stage questions rest on.
 */
#include "aimodels/U7BeautyRetouchState.h"

#include <algorithm>
#include <cmath>

U7BeautyRetouchState::U7BeautyRetouchState()
{
    std::ranges::transform(kBeautyParams, values.begin(), &BeautyParamInfo::neutral);
}

bool U7BeautyRetouchState::Acts(BeautyParam param) const
{
    const auto index = static_cast<std::size_t>(param);
    if (values[index] == kBeautyParams[index].neutral)
        return false;
    const auto lifts = [&](float lift) {
        // The raise of the fullest pixel, rounded as the retouch rounds it.
        const float amount = static_cast<float>(std::clamp(values[index], 0, 100)) / 100;
        // Whitening at 3 gives 255 * 0.03 * 0.056 = 0.43, which rounds to 0, and at 4 gives 0.57,
        // which rounds to 1. For teeth the first value that acts is 2, with 0.71.
        return std::lrint(255.0f * (amount * lift)) > 0;
    };
    switch (param) {
    case BeautyParam::Whiten: return lifts(kWhitenLift);
    case BeautyParam::Teeth: return lifts(kTeethLift);
    default: return true;
    }
}

bool U7BeautyRetouchState::Changes(BeautyGroup group) const
{
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (kBeautyParams[i].group == group && Acts(static_cast<BeautyParam>(i)))
            return true;
    }
    return false;
}
