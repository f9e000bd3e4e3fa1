#pragma once

#include "clipmodel/U7AnimPropertyBase.h"

/// A keyframed number.
class U7FloatAnimProperty final : public U7AnimPropertyBase<float> {
public:
    using U7AnimPropertyBase::U7AnimPropertyBase;
};
