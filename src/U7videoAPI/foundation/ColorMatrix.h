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

/// Where the samples of a depth and range put black and how far they span, each sample taken over its peak
/// (2^depth - 1): Y' = (Y - black) * lumaGain, and U, V = (sample - neutral) * chromaGain before the factors above.
/// Studio range puts black at 16 and spans 219 steps of luma and 224 of chroma, each step 2^(depth - 8) codes; full
/// range spans every code. The drawing programs hold the same rule.
struct YuvLevels {
    float black;
    float lumaGain;
    float neutral;
    float chromaGain;
};

YuvLevels LevelsOf(int depth, bool fullRange);
