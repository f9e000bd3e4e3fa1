/*
 * Instantiates the keyframed property for its five value types, matching the header's extern
 * declarations, so that other units link to these instances.
 */
#include "clipmodel/U7AnimPropertyBase.h"

#include "clipmodel/anim/KeyStreamForm.h"
#include "clipmodel/anim/KeyTangents.h"
#include "clipmodel/anim/KeyTextForm.h"
#include "clipmodel/anim/KeyTimeEdits.h"
#include "clipmodel/anim/KeyValues.h"

template class U7AnimPropertyBase<int>;
template class U7AnimPropertyBase<float>;
template class U7AnimPropertyBase<QColor>;
template class U7AnimPropertyBase<QPoint>;
template class U7AnimPropertyBase<QPointF>;
