#pragma once

#include "compositor/U7GlVideoOutput.h"

/// An OpenGL output whose window is the frame itself, so that window pixels are output pixels.
class U7TemplateVideoOutput final : public U7GlVideoOutput {
public:
    using U7GlVideoOutput::U7GlVideoOutput;

    QRect GetWindowRect() const override
    {
        const OutputParam output = GetOutputParam();
        return {0, 0, output.width, output.height};
    }
    QRect GetOutputRect() const override { return GetWindowRect(); }
};
