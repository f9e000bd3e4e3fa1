#pragma once

#include "compositor/U7VideoOutputBase.h"

/// The video output that draws through Direct3D 11. Where that cannot start, Initialize fails and the editing facade
/// replaces the output by an OpenGL one.
class U7D3D11VideoOutput final : public U7VideoOutputBase {
public:
    using U7VideoOutputBase::U7VideoOutputBase;

    bool Initialize(const platform::WindowHandle& window) override;
    bool UsesD3D11Backend() const override { return true; }
};
