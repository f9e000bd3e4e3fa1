#pragma once

#include "clips/U7PluginEffectClip.h"

/// An effect drawn by a plug-in of the `U7EffectPluginManager`.
class U7EffectTextureClip : public U7PluginEffectClip {
public:
    using U7PluginEffectClip::U7PluginEffectClip;

    bool IsPluginMissing() const override;
};
