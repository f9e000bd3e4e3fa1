#pragma once

/// Where a clip's picture lies on the canvas at one time.
struct ImageParam {
    bool operator==(const ImageParam&) const = default;

    int x = 0;        ///< Centre of the picture from the centre of the canvas, to the right.
    int y = 0;        ///< The same, upwards.
    int width = 1920; ///< Before scaling.
    int height = 1080;
    int rotation = 0; ///< Degrees.
    float scaleX = 1.0f;
    float scaleY = 1.0f;
};
