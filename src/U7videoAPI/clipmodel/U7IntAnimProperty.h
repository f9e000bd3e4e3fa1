#pragma once

#include "clipmodel/U7AnimPropertyBase.h"

/// A keyframed integer: truncated on a straight segment, rounded on a curved one.
class U7IntAnimProperty final : public U7AnimPropertyBase<int> {
public:
    using U7AnimPropertyBase::U7AnimPropertyBase;
};
