/*
 * Opens an OpenGL context on the window, wraps it in a render device for the base class, and on
 * shutdown releases the device before the context.
 */
#include "compositor/U7GlVideoOutput.h"

#include "render/IU7RenderDevice.h"
#include "render/U7RenderDeviceFactory.h"

U7GlVideoOutput::~U7GlVideoOutput()
{
    U7GlVideoOutput::Uninitialize();
}

bool U7GlVideoOutput::Initialize(const platform::WindowHandle& window)
{
    Uninitialize();
    if (!m_context.SetUpContext(window) || !m_context.CompileAllShader()) {
        m_context.CloseContext();
        return false;
    }
    AttachRenderDevice(U7RenderDeviceFactory::CreateOpenGLDevice(m_context), window);
    SwapBuffer();
    // A context is current on one thread at a time, and another thread does the drawing.
    m_context.DoneCurrent();
    return true;
}

void U7GlVideoOutput::Uninitialize()
{
    U7VideoOutputBase::Uninitialize();
    m_context.CloseContext();
}
