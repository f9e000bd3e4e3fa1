#pragma once

/// The matrices between YUV and RGB.
enum class ColorMatrix { Bt601, Bt709, Fcc, Smpte240m, Bt2020 };

/// With studio-range samples in 0..1, Y' = (Y - 16/255) * 255/219 and U, V centred on 0:
/// R = Y' + crv V,  G = Y' - cgu U - cgv V,  B = Y' + cbu U.
/// The four already hold the chroma expansion: for full-range video take Y' = Y and multiply them by 224/255.
struct YuvCoefficients {
    float crv;
    float cbu;
    float cgu;
    float cgv;
};

YuvCoefficients CoefficientsOf(ColorMatrix matrix);
