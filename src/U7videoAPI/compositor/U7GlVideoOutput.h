/*
 * Ties an OpenGL context to the life of the output built on it.
 */
#pragma once

#include "compositor/U7VideoOutputBase.h"
#include "render/U7OpenglContext.h"

/// The video output that draws through OpenGL.
class U7GlVideoOutput : public U7VideoOutputBase {
public:
    using U7VideoOutputBase::U7VideoOutputBase;
    // Uninitialises while m_context still exists; the base destructor runs after it is gone.
    ~U7GlVideoOutput() override;

    bool Initialize(const platform::WindowHandle& window) override;
    void Uninitialize() override;
    bool UsesD3D11Backend() const override { return false; }

    U7OpenglContext& GetOpenglContext() { return m_context; }

private:
    U7OpenglContext m_context;
};
