#pragma once

#include "compositor/U7VideoOutputBase.h"

#include <memory>

/// Creates the video output of a scene, not yet initialised. The container must outlive it.
class U7VideoOutputFactory {
public:
    /// For the backend that the process prefers.
    static std::unique_ptr<U7VideoOutputBase> Create(SceneBaseContainer& container);
    static std::unique_ptr<U7VideoOutputBase> Create(SceneBaseContainer& container, U7RenderBackend backend);
    static std::unique_ptr<U7VideoOutputBase> CreateD3D11(SceneBaseContainer& container);
    static std::unique_ptr<U7VideoOutputBase> CreateOpenGL(SceneBaseContainer& container);
};
