#pragma once

#include "clipmodel/U7AnimPropertyBase.h"

/// A keyframed integer point; x and y are its two channels.
class U7Vector2AnimProperty final : public U7AnimPropertyBase<QPoint> {
public:
    using U7AnimPropertyBase::U7AnimPropertyBase;
};
