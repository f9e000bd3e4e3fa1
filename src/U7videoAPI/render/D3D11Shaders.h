#pragma once

// The built-in programs of the Direct3D 11 backend, in HLSL. Each is the twin of the OpenGL program of the same role
// (resources/engine/shader) and computes what it computes, from the same inputs under the same names, so that a draw
// path sets them alike on both backends. The record inputs sit at fixed registers: b0 the vertex transform; b1 the
// image, blend, filter or transition record; b2 a program's own switches; b3 the video adjustments, b4 the curves,
// b5 the colour wheels, b6 the YUV conversion. Textures take the units the draw paths bind them to. Every program
// samples with s0.

namespace u7_d3d11_shaders {

/// The one vertex stage: the fullscreen quad (or any geometry) placed by the transform at b0.
extern const char* const kImageVS;

extern const char* const kImagePS;
/// The clip program; its stages are chosen by the defines YUV, LUMA_PIXEL_FOR_PIXEL, COLOR_KEY, WHITE_BALANCE, TONE,
/// WHEELS, HSL_BANDS, CURVES and SCREEN_MASK, as on OpenGL.
extern const char* const kVideoPS;
/// The clip program of kVideoPS for NV12-like planes (Y on t0, U and V as the first two channels of t1), to be
/// compiled with YUV and every stage defined.
extern const char* const kNv12PS;
extern const char* const kGaussBlurPS;
extern const char* const kMaterialLostPS;
extern const char* const kBlendPS;
extern const char* const kMaskPS;
extern const char* const kEffectMaskMixPS;
extern const char* const kLutPS;
extern const char* const kLut3DPS;
extern const char* const kLutStrip2DPS;
extern const char* const kLutSkinBgPS;
extern const char* const kBlackWhitePS;
extern const char* const kNostalgiaPS;
extern const char* const kYellowTonePS;
extern const char* const kTransitionFadePS;
extern const char* const kTransitionHMovePS;
extern const char* const kTransitionVMovePS;
extern const char* const kTransitionDiagonalPS;
extern const char* const kTransitionDiagonal2PS;
extern const char* const kTransitionHLouverPS;
extern const char* const kTransitionVLouverPS;
extern const char* const kTransitionIRoundPS;
extern const char* const kTransitionORoundPS;
extern const char* const kBloomBrightPS;
extern const char* const kBloomCompositePS;
extern const char* const kSoftenDirectionalPS;
extern const char* const kSoftenCompositePS;

} // namespace u7_d3d11_shaders
