#include "aimodels/U7BeautyRetouchState.h"

#include <algorithm>

U7BeautyRetouchState::U7BeautyRetouchState()
{
    std::ranges::transform(kBeautyParams, values.begin(), &BeautyParamInfo::neutral);
}

bool U7BeautyRetouchState::Changes(BeautyGroup group) const
{
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (kBeautyParams[i].group == group && values[i] != kBeautyParams[i].neutral)
            return true;
    }
    return false;
}
