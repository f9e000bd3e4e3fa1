#pragma once

#include "clips/U7PluginEffectClip.h"

/// A clip that a plug-in of the U7EffectLocalPluginManager draws, on an effect track or a filter track.
class U7EffectLocalPlugin final : public U7PluginEffectClip {
public:
    using U7PluginEffectClip::U7PluginEffectClip;
};
