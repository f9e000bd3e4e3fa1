#pragma once

#include "clipmodel/U7AnimPropertyBase.h"

/// A keyframed point; x and y are its two channels.
class U7Float2AnimProperty final : public U7AnimPropertyBase<QPointF> {
public:
    using U7AnimPropertyBase::U7AnimPropertyBase;
};
