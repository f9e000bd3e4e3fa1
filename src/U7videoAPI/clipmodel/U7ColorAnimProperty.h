#pragma once

#include "clipmodel/U7AnimPropertyBase.h"

/// A keyframed colour. It has no curves: between keys it blends linearly or holds.
class U7ColorAnimProperty final : public U7AnimPropertyBase<QColor> {
public:
    using U7AnimPropertyBase::U7AnimPropertyBase;
};
