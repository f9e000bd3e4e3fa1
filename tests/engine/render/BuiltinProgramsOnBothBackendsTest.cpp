/*
 * Draws the built-in shader programs with OpenGL and with Direct3D 11 and compares the pixels byte
 * by byte. A case list drives one parameterized test, which sets up a device for each backend in
 * turn, draws the case into a small target, reads it back and tears the device down. Pictures come
 * from a generator with a fixed seed and inputs from constant tables, so both backends start from
 * identical data. A draw makes its pictures first, then binds target and program, then sets
 * parameters and textures, and reads back last.
 */
#include "render/GpuResources.h"
#include "render/U7D3D11BuiltinPrograms.h"
#include "render/U7D3D11Device.h"
#include "render/U7D3D11ShaderCatalog.h"
#include "render/U7OpenglContext.h"
#include "render/U7RenderDeviceFactory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using Values = std::map<std::string, std::vector<float>>;

constexpr int kSide = 16;

/// Values for the inputs of every built-in program that no record carries, none of them neutral; the samplers' units
/// too, which OpenGL takes as values.
Values EveryOtherInput(int mode)
{
    // The whole list goes to whichever program is drawn. `mode` is folded into 0 to 2 here: blend
    // mode 11 arrives as 2, while SetBlendDrawParams gets the full 11.
    return {
        {"texture2", {1}},
        {"texture3", {2}},
        {"image", {0}},
        {"textureLUT", {1}},
        {"textureLUTBg", {1}},
        {"textureLUTSkin", {2}},
        {"textureMask", {3}},
        {"textureLUT3D", {IU7RenderDevice::kCubeUnit}},
        {"feather", {30}},
        {"intensity", {0.7f}},
        {"resolutionX", {kSide}},
        {"resolutionY", {kSide}},
        {"iResolution", {kSide, kSide}},
        {"horizontal", {1}},
        {"gain", {1.2f}},
        {"texelStep", {1.5f}},
        {"skinOnly", {1}},
        {"useMaskTex", {1}},
        {"blurRadius", {1.5f}},
        {"gate", {40}},
        {"returnAmt", {60}},
        {"mode", {float(mode % 3)}},
        {"sigmaPx", {2}},
        {"angleDeg", {30}},
        {"centerUv", {0.4f, 0.6f}},
        {"amount", {0.5f}},
        {"tapCount", {7}},
        {"keep", {0.2f}},
        {"radiusUv", {0.3f, 0.2f}},
        {"bandPos", {0.4f}},
        {"halfSpanPx", {2}},
        {"featherPx", {1.5f}},
    };
}

U7VideoAdjustDrawParams EveryAdjustment()
{
    U7VideoAdjustDrawParams adjust{.temperature = 0.3f,
                                   .tint = -0.2f,
                                   .saturation = 0.2f,
                                   .light = 0.1f,
                                   .contrast = 0.3f,
                                   .highLight = 0.2f,
                                   .shadow = -0.1f,
                                   .white = 0.1f,
                                   .black = -0.1f,
                                   .filterColor = {0.5f, 0.4f, 0.6f, 1},
                                   .filterColorIntensity = 0.3f,
                                   .filterColorTransparent = 0.7f,
                                   .hslEnabled = true,
                                   .hslParam = {{{30, 20, -10},
                                                 {-40, 50, 30},
                                                 {10, -20, 60},
                                                 {80, 10, -50},
                                                 {-30, 40, 20},
                                                 {0, -60, 70},
                                                 {20, 30, -10},
                                                 {50, -40, 10}}},
                                   .wheelEnabled = true,
                                   .wheelShadow = {200, 40, -10},
                                   .wheelMid = {20, 60, 15},
                                   .wheelHigh = {120, 30, -20},
                                   .curveEnabled = true};
    // Fills 101 entries, both ends included. The four curves differ so that a mixed-up channel
    // shows: at i = 50 luma is about 0.41 and red about 0.62; at i = 25 green is 0.75 and blue
    // 0.25.
    for (int i = 0; i <= 100; ++i) {
        adjust.curveLuma[i] = std::pow(i / 100.0f, 1.3f);
        adjust.curveR[i] = std::pow(i / 100.0f, 0.7f);
        adjust.curveG[i] = 1 - i / 100.0f;
        adjust.curveB[i] = i / 100.0f;
    }
    return adjust;
}

// With a `variant`, the draw looks the program up by its features and `program` serves only for
// names and the blur check. `fullRange` reaches the device only when the variant has `yuv` set.
struct Case {
    U7BuiltinProgram program;
    std::optional<U7VideoFeatures> variant;
    int mode = 0;
    bool fullRange = false;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter of a failed
// case.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << "program " << static_cast<int>(c.program) << ", mode " << c.mode;
}

/// One backend's device with the engine's own programs, drawing a case into a target of kSide x kSide.
class Backend {
public:
    // A constructor cannot use ASSERT, so failures gather in `m_ready`, which the caller must
    // check through Ready() before drawing. The && chains skip later steps once one has failed.
    explicit Backend(U7RenderBackend backend)
    {
        if (backend == U7RenderBackend::OpenGL) {
            m_ready = m_context.SetUpContext(nullptr) && m_context.CompileAllShader();
            device = U7RenderDeviceFactory::CreateOpenGLDevice(m_context);
        } else {
            auto d3d11 = std::make_unique<U7D3D11Device>(std::make_unique<U7D3D11ShaderCatalog>());
            m_ready = d3d11->Initialize(m_window);
            device = std::move(d3d11);
        }
        m_ready = m_ready && m_target.Ensure(*device, {kSide, kSide});
    }
    // Textures and target go while the device still exists. The explicit reset matters as well:
    // `device` is declared before `m_context` and `m_window`, so without it the members' own
    // destruction would end those two first and the device last.
    ~Backend()
    {
        m_pictures.clear();
        m_target = {};
        device->DestroyTexture(m_cube);
        device.reset();
    }
    bool Ready() const { return m_ready; }

    /// Rows in memory order.
    std::vector<std::uint8_t> Draw(const Case& c)
    {
        IU7ShaderCatalog& catalog = device->GetShaderCatalog();
        const U7GpuHandle program =
            c.variant ? catalog.GetVideoProgramVariant(*c.variant) : catalog.GetProgram(c.program);
        // EXPECT and not ASSERT, as ASSERT cannot be used in a function that returns a value;
        // drawing goes on after a failure here.
        EXPECT_TRUE(program);
        const bool yuv = c.variant && c.variant->yuv;
        MakePictures(yuv);
        m_target.BindAndClear({0.1f, 0.2f, 0.3f, 0.4f});
        device->SetViewport({0, 0, kSide, kSide});
        device->UseProgram(program);
        // The rotation is about 11.5 degrees in the xy plane; 0.98² + 0.2² = 1.0004, so it adds
        // next to no scaling of its own.
        U7ImageDrawParams image{.offset = {0.1f, -0.05f},
                                .scalar = {0.9f, 0.8f},
                                .scale = {1.1f, 0.95f},
                                .rotation = {0.98f, 0.2f, 0, 0, -0.2f, 0.98f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
                                .vf = 1,
                                .f = 1,
                                .mirror = 1,
                                .useMask = 1,
                                .invert = 1,
                                .progress = 0.43f,
                                .useTexture = 1,
                                .aux = {0.8f, 0.5f, 0.3f, 0.9f}};
        // The blur's own vertex stage on OpenGL draws the triangles where they are.
        const bool blur = c.program == U7BuiltinProgram::Blur;
        // Replaces the whole struct, so the offset, scales and rotation above fall back to their
        // defaults and cannot move the blur's triangles on one backend alone.
        if (blur)
            image = {.vf = 1, .f = 1};
        device->SetImageDrawParams(image);
        device->SetBlendDrawParams({.f = 1, .mode = c.mode, .transparent = 0.8f});
        device->SetTransitionDrawParams({.f = 1, .progress = 0.43f, .ratio = 1.3f});
        device->SetVideoAdjustDrawParams(EveryAdjustment());
        if (yuv)
            device->SetYuvDrawParams({8, c.fullRange, 1.792741f, 2.112402f, 0.213249f, 0.532909f});
        for (const auto& [name, numbers] : EveryOtherInput(c.mode))
            device->SetUniformValues(name, numbers);
        for (std::size_t unit = 0; unit < m_pictures.size(); ++unit)
            device->BindTexture2D(int(unit), m_pictures[unit].Handle());
        device->BindTexture3D(IU7RenderDevice::kCubeUnit, m_cube);
        // Two triangles cover the whole clip space, with texture coordinates (x + 1) / 2 and (y +
        // 1) / 2: the corner (1, -1) gets (1, 0).
        if (blur) {
            static constexpr U7OverlayVertex kQuad[] = {{-1, -1, 0, 0}, {1, -1, 1, 0}, {-1, 1, 0, 1},
                                                        {-1, 1, 0, 1},  {1, -1, 1, 0}, {1, 1, 1, 1}};
            device->DrawTriangles(kQuad, U7BlendState::StraightAlpha);
        } else {
            device->DrawFullscreenQuad(true);
        }
        // Four bytes per pixel without padding, 1024 in all. If the read fails, the test is marked
        // failed and whatever the buffer holds is still returned.
        std::vector<std::uint8_t> pixels(kSide * kSide * 4);
        EXPECT_TRUE(device->ReadRenderTarget(m_target.Target(), 0, 0, kSide, kSide, pixels.data()));
        return pixels;
    }

    std::unique_ptr<IU7RenderDevice> device;

private:
    /// Pictures with every value and alpha, one on each unit, the same on both backends: planes where the program
    /// reads YUV, and on the screen mask's unit one whose rows mirror about the middle, as the mask is read at a
    /// pixel of the target, whose rows run the other way on the other backend.
    void MakePictures(bool yuv)
    {
        // Seeded anew on each call, and the standard fixes this generator's sequence, so both
        // backends get the same bytes. The pictures and the cube share one sequence: changing the
        // size of one changes the content of those after it.
        std::mt19937 random(7);
        m_pictures.clear();
        m_pictures.resize(4);
        for (std::size_t unit = 0; unit < m_pictures.size(); ++unit) {
            // For YUV, unit 0 gets one channel and unit 1 gets two, giving rows of 16 and 32
            // bytes; the other units keep four channels and 64 bytes.
            const int channels = yuv && unit < 2 ? int(unit) + 1 : 4;
            std::vector<std::uint8_t> bytes(kSide * kSide * channels);
            for (std::uint8_t& byte : bytes)
                byte = static_cast<std::uint8_t>(random());
            if (int(unit) == IU7RenderDevice::kScreenMaskUnit) {
                const int row = kSide * channels;
                // Row 8 becomes a copy of row 7, and row 15 of row 0. Only the upper half of the
                // buffer is written, so no source row is overwritten before it is read.
                for (int y = kSide / 2; y < kSide; ++y)
                    std::copy_n(bytes.begin() + (kSide - 1 - y) * row, row, bytes.begin() + y * row);
            }
            ASSERT_TRUE(m_pictures[unit].Update(*device, {kSide, kSide, channels, 1, kSide * channels}, bytes.data()));
        }
        std::vector<std::uint8_t> cube(4 * 4 * 4 * 4);
        for (std::uint8_t& byte : cube)
            byte = static_cast<std::uint8_t>(random());
        // Each draw makes a new cube, so the handle of the previous one is released before it is
        // replaced.
        device->DestroyTexture(m_cube);
        m_cube = device->CreateTexture3D({4, 4, 4, true}, cube.data());
    }

    U7OpenglContext m_context;
    const platform::WindowHandle m_window = std::make_shared<platform::NativeWindow>(0, QSize(0, 0));
    GpuTarget m_target;
    std::vector<GpuTexture> m_pictures;
    U7GpuHandle m_cube;
    bool m_ready = false;
};

std::vector<Case> EveryCase()
{
    using enum U7BuiltinProgram;
    std::vector<Case> cases;
    cases.push_back({Video, kEveryVideoAdjustment});
    cases.push_back({Video, U7VideoFeatures{}});
    // Both ranges are drawn with all adjustments and with each of the two pixel-for-pixel features
    // alone, giving six YUV cases.
    for (const bool fullRange : {false, true}) {
        U7VideoFeatures yuv = kEveryVideoAdjustment;
        yuv.yuv = true;
        cases.push_back({Video, yuv, 0, fullRange});
        cases.push_back({Video, U7VideoFeatures{.yuv = true, .lumaPixelForPixel = true}, 0, fullRange});
        cases.push_back({Video, U7VideoFeatures{.yuv = true, .chromaPixelForPixel = true}, 0, fullRange});
    }
    cases.push_back({Image, std::nullopt});
    // Taken from the Direct3D 11 table itself, so a program added there is compared without a
    // change here.
    for (const U7D3D11BuiltinRow& row : U7D3D11BuiltinRows())
        cases.push_back({row.program, std::nullopt});
    for (int mode = 1; mode <= 11; ++mode)
        cases.push_back({Blend, std::nullopt, mode});
    return cases;
}

class BuiltinProgram : public testing::TestWithParam<Case> {};

// Each built-in program is written once, in GLSL: what Direct3D 11 draws with its translation is what OpenGL draws,
// from the same inputs and pictures, with the rows of the target the other way round.
TEST_P(BuiltinProgram, DrawsTheSameOnBothBackends)
{
    // Indexed by the backend's enum value; the references below rely on OpenGL being 0 and D3D11
    // being 1.
    std::vector<std::uint8_t> drawn[2];
    for (const U7RenderBackend backend : {U7RenderBackend::OpenGL, U7RenderBackend::D3D11}) {
        // Lives for one pass of the loop, so the first backend is torn down before the second is
        // set up.
        Backend gpu(backend);
        ASSERT_TRUE(gpu.Ready());
        drawn[static_cast<int>(backend)] = gpu.Draw(GetParam());
    }
    const std::vector<std::uint8_t>& opengl = drawn[0];
    const std::vector<std::uint8_t>& direct3d = drawn[1];
    int worst = 0;
    for (int y = 0; y < kSide; ++y) {
        for (int i = 0; i < kSide * 4; ++i) {
            const int glByte = opengl[y * kSide * 4 + i];
            // Row 0 of OpenGL is held against row 15 of Direct3D: byte 5 against byte 15 * 64 + 5
            // = 965.
            const int d3dByte = direct3d[(kSide - 1 - y) * kSide * 4 + i];
            worst = std::max(worst, std::abs(glByte - d3dByte));
        }
    }
    // One step of 255 is allowed per channel for rounding. Keeping only the largest difference
    // gives one failure per case instead of up to 1024.
    EXPECT_LE(worst, 1);
}

std::string NameOf(const testing::TestParamInfo<Case>& info)
{
    // GoogleTest needs unique names of letters, digits and underscores. The index at the end makes
    // them unique: the cases at 5, 6 and 7 are all alike up to `_Yuv_FullRange`.
    std::string name = "Program" + std::to_string(static_cast<int>(info.param.program));
    if (info.param.variant)
        name += info.param.variant->yuv ? "_Yuv" : "_Rgba";
    if (info.param.mode)
        name += "_Mode" + std::to_string(info.param.mode);
    if (info.param.fullRange)
        name += "_FullRange";
    return name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Every, BuiltinProgram, testing::ValuesIn(EveryCase()), NameOf);

} // namespace
