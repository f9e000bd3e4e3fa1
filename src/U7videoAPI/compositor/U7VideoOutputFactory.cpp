/*
 * Chooses the concrete video output for a scene. Without a given backend it asks the render device
 * factory which one is preferred, then constructs the matching output over the scene's container
 * and passes ownership to the caller.
 */
#include "compositor/U7VideoOutputFactory.h"

#include "compositor/U7D3D11VideoOutput.h"
#include "compositor/U7GlVideoOutput.h"
#include "render/U7RenderDeviceFactory.h"

std::unique_ptr<U7VideoOutputBase> U7VideoOutputFactory::Create(SceneBaseContainer& container)
{
    return Create(container, U7RenderDeviceFactory::ResolvePreferredBackend());
}

std::unique_ptr<U7VideoOutputBase> U7VideoOutputFactory::Create(SceneBaseContainer& container, U7RenderBackend backend)
{
    // Whatever is not D3D11 gets the OpenGL output.
    return backend == U7RenderBackend::D3D11 ? CreateD3D11(container) : CreateOpenGL(container);
}

std::unique_ptr<U7VideoOutputBase> U7VideoOutputFactory::CreateD3D11(SceneBaseContainer& container)
{
    return std::make_unique<U7D3D11VideoOutput>(container);
}

std::unique_ptr<U7VideoOutputBase> U7VideoOutputFactory::CreateOpenGL(SceneBaseContainer& container)
{
    return std::make_unique<U7GlVideoOutput>(container);
}
