/*
 * Draws each built-in program twice through one device, once from hand-written HLSL and once from
 * the HLSL translated from its GLSL, and compares the pixels. EveryTwin lists the programs with
 * their defines, blend modes and ranges, and each entry becomes a test of its own. PairCatalog
 * compiles both versions and hands the device their handles. Both draws get the same random
 * pictures, the same lookup cube and the same inputs from EveryInput, so a difference can come
 * only from the programs.
 */
#include "d3d11/D3DCompiler.h"
#include "render/D3D11Shaders.h"
#include "render/GpuResources.h"
#include "render/U7D3D11BuiltinPrograms.h"
#include "render/U7D3D11Device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using Values = std::map<std::string, std::vector<float>>;

// Width and height of the pictures and of the target, and also the resolution that EveryInput
// reports. These have to agree for the programs' pixel steps to match the pictures.
constexpr int kSide = 16;

// Returns null when the compilation fails, after recording a test failure with the compiler's
// messages and the source. Callers need only check for null.
ComPtr<ID3DBlob> Compile(const char* source, const char* target, const std::vector<const char*>& defines)
{
    std::vector<D3D_SHADER_MACRO> macros;
    for (const char* define : defines)
        macros.push_back({define, "1"});
    macros.push_back({nullptr, nullptr});
    ComPtr<ID3DBlob> code;
    ComPtr<ID3DBlob> errors;
    if (FAILED(D3DCompile(source, std::strlen(source), "twin", macros.data(), nullptr, "main", target,
                          kU7D3D11BuiltinFlags, 0, &code, &errors))) {
        ADD_FAILURE() << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "no messages") << "\n"
                      << source;
        return nullptr;
    }
    return code;
}

/// Programs of any two stages, to draw a hand-written program and its translation through the same device.
class PairCatalog final : public IU7D3D11ShaderCatalog {
public:
    // The device is kept as a plain pointer without a reference, and Add needs it. Programs can
    // therefore be added only between the device's Initialize and its Shutdown.
    bool Initialize(ID3D11Device* device) override
    {
        m_device = device;
        return true;
    }
    void Shutdown(bool) override
    {
        m_programs.clear();
        m_device = nullptr;
    }
    // The pointer leads into the map. Adding programs does not move the entries of a std::map, so
    // it stays good until Shutdown clears them.
    const U7D3D11Program* FindProgram(U7GpuHandle program) const override
    {
        const auto found = m_programs.find(program.id);
        return found != m_programs.end() ? &found->second : nullptr;
    }
    // There is nothing to compile in advance. This and the lookups below yield no program, since
    // the ones drawn here come from Add alone.
    void CompileAll() override {}
    U7GpuHandle GetProgram(U7BuiltinProgram) const override { return {}; }
    U7GpuHandle GetVideoProgramVariant(U7VideoFeatures) const override { return {}; }
    U7GpuHandle CompilePluginProgram(const QString&, const QString&) override { return {}; }

    // The defines go to the pixel program only, and the vertex program is compiled without any. If
    // a step fails, the result is an empty handle and nothing is stored.
    U7GpuHandle Add(const char* vertex, const char* pixel, const std::vector<const char*>& defines)
    {
        U7D3D11Program program;
        program.vertexCode = Compile(vertex, "vs_5_0", {});
        program.pixelCode = Compile(pixel, "ps_5_0", defines);
        // One vertex is three floats of position followed by two of texture coordinates. The
        // coordinates thus start at byte 3 x 4 = 12.
        static constexpr D3D11_INPUT_ELEMENT_DESC kQuad[] = {
            {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
            {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 12, D3D11_INPUT_PER_VERTEX_DATA, 0}};
        // The order matters: the device and both code blobs are tested for null before the calls
        // that read through them.
        if (!m_device || !program.vertexCode || !program.pixelCode ||
            FAILED(m_device->CreateVertexShader(program.vertexCode->GetBufferPointer(),
                                                program.vertexCode->GetBufferSize(), nullptr, &program.vertexShader)) ||
            FAILED(m_device->CreatePixelShader(program.pixelCode->GetBufferPointer(),
                                               program.pixelCode->GetBufferSize(), nullptr, &program.pixelShader)) ||
            FAILED(m_device->CreateInputLayout(kQuad, 2, program.vertexCode->GetBufferPointer(),
                                               program.vertexCode->GetBufferSize(), &program.inputLayout)))
            return {};
        // The names the OpenGL programs give the decoder frames' range.
        program.aliases.push_back({.name = "fullRange", .member = "full_range"});
        // The counter is not reset by Shutdown, so an id is not given out twice during the
        // catalog's life.
        const U7GpuHandle handle{m_nextId++, U7GpuHandle::Kind::Program};
        m_programs.emplace(handle.id, std::move(program));
        return handle;
    }

private:
    ID3D11Device* m_device = nullptr;
    std::map<std::uint64_t, U7D3D11Program> m_programs;
    std::uint64_t m_nextId = 1;
};

/// Values for every input of every built-in program, none of them neutral.
Values EveryInput(int blendMode, bool fullRange)
{
    // The whole table is set for whichever program is drawn, whether or not it reads a given name.
    // A new input of a built-in program belongs here too, or both versions would be compared
    // without a value set for it.
    Values values = {
        {"offset", {0.1f, -0.05f}},
        {"scalar", {0.9f, 0.8f}},
        {"scale", {1.1f, 0.95f}},
        {"rotation", {0.98f, 0.2f, 0, 0, -0.2f, 0.98f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"vf", {1}},
        {"f", {1}},
        {"mirror", {1}},
        {"useMask", {1}},
        {"invert", {1}},
        {"feather", {30}},
        {"uUseTexture", {1}},
        {"uColor", {0.8f, 0.5f, 0.3f, 0.9f}},
        {"intensity", {0.7f}},
        {"Time", {1.5f}},
        {"resolutionX", {kSide}},
        {"resolutionY", {kSide}},
        {"iResolution", {kSide, kSide}},
        {"progress", {0.43f}},
        {"ratio", {1.3f}},
        {"video_blend_mode", {float(blendMode)}},
        {"video_blend_transparent", {0.8f}},
        {"horizontal", {1}},
        {"gain", {1.2f}},
        {"texelStep", {1.5f}},
        {"skinOnly", {1}},
        {"useMaskTex", {1}},
        {"blurRadius", {1.5f}},
        {"gate", {40}},
        {"returnAmt", {60}},
        {"mode", {float(blendMode % 3)}},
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
        {"temperature", {0.3f}},
        {"tint", {-0.2f}},
        {"saturation", {0.2f}},
        {"light", {0.1f}},
        {"contrast", {0.3f}},
        {"highLight", {0.2f}},
        {"shadow", {-0.1f}},
        {"white", {0.1f}},
        {"black", {-0.1f}},
        {"filterColor", {0.5f, 0.4f, 0.6f, 1}},
        {"filterColorIntensity", {0.3f}},
        {"filterColorTransparent", {0.7f}},
        {"adjust_hsl_enabled", {1}},
        {"adjust_hsl_param",
         {30, 20, -10, -40, 50, 30, 10, -20, 60, 80, 10, -50, -30, 40, 20, 0, -60, 70, 20, 30, -10, 50, -40, 10}},
        {"adjust_wheel_enabled", {1}},
        {"adjust_wheel_shadow", {200, 40, -10}},
        {"adjust_wheel_mid", {20, 60, 15}},
        {"adjust_wheel_high", {120, 30, -20}},
        {"adjust_curve_enabled", {1}},
        {"bits_per_pixel", {8}},
        {"full_range", {float(fullRange)}},
        {"yuv_crv", {1.792741f}},
        {"yuv_cbu", {2.112402f}},
        {"yuv_cgu", {0.213249f}},
        {"yuv_cgv", {0.532909f}},
        {"displayRotation", {90}},
    };
    // Each curve has 101 samples from 0 to 1. Character 13 is the one after "adjust_curve_", so
    // only the green curve gets the exponent 0.7. Its middle sample is 0.5^0.7, about 0.62, where
    // the others have 0.5^1.3, about 0.41. Mixed-up curves therefore show in the picture.
    for (const char* curve : {"adjust_curve_luma", "adjust_curve_r", "adjust_curve_g", "adjust_curve_b"}) {
        std::vector<float> samples;
        for (int i = 0; i <= 100; ++i)
            samples.push_back(std::pow(i / 100.0f, curve[13] == 'g' ? 0.7f : 1.3f));
        values[curve] = samples;
    }
    return values;
}

// One test case. The defines are bare pointers and here point to string literals, which outlive
// the list that EveryTwin returns.
struct Twin {
    U7BuiltinProgram program;
    std::vector<const char*> defines;
    int blendMode = 0;
    bool fullRange = false;
};

std::vector<Twin> EveryTwin()
{
    using enum U7BuiltinProgram;
    std::vector<Twin> twins;
    // The stages are switched on together in one case and left out together in another, rather
    // than tried in every combination.
    const std::vector<const char*> everyStage = {"COLOR_KEY", "WHITE_BALANCE", "TONE",       "WHEELS",
                                                 "HSL_BANDS", "CURVES",        "SCREEN_MASK"};
    twins.push_back({Video, everyStage});
    twins.push_back({Video, {}});
    // The range is varied only for the cases that read YUV. Each range gets three: every stage at
    // once, and the two pixel-for-pixel defines on their own.
    for (const bool fullRange : {false, true}) {
        std::vector<const char*> yuv = everyStage;
        yuv.push_back("YUV");
        twins.push_back({Video, yuv, 0, fullRange});
        twins.push_back({Video, {"YUV", "LUMA_PIXEL_FOR_PIXEL"}, 0, fullRange});
        twins.push_back({Video, {"YUV", "CHROMA_PIXEL_FOR_PIXEL"}, 0, fullRange});
    }
    twins.push_back({Image, {}});
    for (const U7D3D11BuiltinRow& row : U7D3D11BuiltinRows())
        twins.push_back({row.program, {}});
    // Blend is drawn once for each mode from 1 to 11. The mode reaches the program as
    // video_blend_mode, and EveryInput also folds it into "mode" as the remainder by 3, so that
    // mode 5 gives 2.
    for (int mode = 1; mode <= 11; ++mode)
        twins.push_back({Blend, {}, mode});
    return twins;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Twin.
// Without it, a failure would show the parameter as raw bytes.
void PrintTo(const Twin& twin, std::ostream* out)
{
    *out << "program " << static_cast<int>(twin.program) << ", mode " << twin.blendMode;
}

class D3D11BuiltinTwins : public testing::TestWithParam<Twin> {};

// The translation of each program's GLSL draws what its hand-written HLSL draws, from the same inputs and pictures.
TEST_P(D3D11BuiltinTwins, TheTranslationDrawsWhatTheHandWrittenProgramDraws)
{
    // The reference is taken before the catalog moves into the device. The device owns it from
    // then on, and the reference holds for as long as the device does.
    auto owned = std::make_unique<PairCatalog>();
    PairCatalog& catalog = *owned;
    U7D3D11Device device(std::move(owned));
    const platform::WindowHandle window = std::make_shared<platform::NativeWindow>(0, QSize(0, 0));
    ASSERT_TRUE(device.Initialize(window));
    {
        // The inner block ends before the shutdown below, so the pictures and the target go out of
        // scope while the device is still running.
        const Twin& twin = GetParam();
        // Each version brings its own vertex program, so the pair is compared as a whole. The
        // defines are the same for both.
        const U7GpuHandle handWritten =
            catalog.Add(u7_d3d11_shaders::kImageVS, U7D3D11TwinHlsl(twin.program), twin.defines);
        const U7GpuHandle translated =
            catalog.Add(U7D3D11BuiltinVertexHlsl(), U7D3D11BuiltinHlsl(twin.program), twin.defines);
        ASSERT_TRUE(handWritten && translated);

        // Pictures with every value and alpha, one on each unit, planes where the program reads YUV.
        std::mt19937 random(7);
        const bool yuv = std::ranges::find(twin.defines, std::string_view("YUV")) != twin.defines.end();
        std::vector<GpuTexture> pictures(4);
        for (std::size_t unit = 0; unit < pictures.size(); ++unit) {
            // With YUV, unit 0 holds one channel and unit 1 two, as a luma and a chroma plane. The
            // other units keep four channels, and so do all units without YUV. A row is then 16,
            // 32 or 64 bytes long.
            const int channels = yuv && unit < 2 ? int(unit) + 1 : 4;
            std::vector<std::uint8_t> bytes(kSide * kSide * channels);
            for (std::uint8_t& byte : bytes)
                byte = static_cast<std::uint8_t>(random());
            ASSERT_TRUE(pictures[unit].Update(device, {kSide, kSide, channels, 1, kSide * channels}, bytes.data()));
        }
        // Four entries along each of three axes, four bytes each: 256 bytes.
        std::vector<std::uint8_t> cube(4 * 4 * 4 * 4);
        for (std::uint8_t& byte : cube)
            byte = static_cast<std::uint8_t>(random());
        U7GpuHandle table = device.CreateTexture3D({4, 4, 4, true}, cube.data());

        GpuTarget target;
        ASSERT_TRUE(target.Ensure(device, {kSide, kSide}));
        // Sets up everything again for each draw, so that the second does not depend on what the
        // first left behind. The target is cleared too, which gives both the same background.
        const auto draw = [&](U7GpuHandle program) {
            target.BindAndClear({0.1f, 0.2f, 0.3f, 0.4f});
            device.SetViewport({0, 0, kSide, kSide});
            // Comes before the uniforms, because named values go to the program in use.
            device.UseProgram(program);
            for (const auto& [name, numbers] : EveryInput(twin.blendMode, twin.fullRange))
                device.SetUniformValues(name, numbers);
            for (std::size_t unit = 0; unit < pictures.size(); ++unit)
                device.BindTexture2D(int(unit), pictures[unit].Handle());
            device.BindTexture3D(IU7RenderDevice::kCubeUnit, table);
            device.DrawFullscreenQuad(true);
            std::vector<std::uint8_t> pixels(kSide * kSide * 4);
            EXPECT_TRUE(device.ReadRenderTarget(target.Target(), 0, 0, kSide, kSide, pixels.data()));
            return pixels;
        };
        const std::vector<std::uint8_t> expected = draw(handWritten);
        const std::vector<std::uint8_t> got = draw(translated);
        // The largest difference of any channel of any pixel. One step is allowed for rounding:
        // 127 against 128 passes, 127 against 129 fails.
        int worst = 0;
        for (std::size_t i = 0; i < got.size(); ++i)
            worst = std::max(worst, std::abs(int(got[i]) - int(expected[i])));
        EXPECT_LE(worst, 1);
        // The cube is a bare handle with no owning object, unlike the pictures, so it is destroyed
        // by hand.
        device.DestroyTexture(table);
    }
    device.Shutdown();
}

// GoogleTest wants unique names of letters, digits and underscores. The index at the end keeps
// them unique even if two cases share program, defines, mode and range.
std::string NameOf(const testing::TestParamInfo<Twin>& info)
{
    std::string name = "Program" + std::to_string(static_cast<int>(info.param.program));
    for (const char* define : info.param.defines)
        name += std::string("_") + define;
    if (info.param.blendMode)
        name += "_Mode" + std::to_string(info.param.blendMode);
    if (info.param.fullRange)
        name += "_FullRange";
    return name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Every, D3D11BuiltinTwins, testing::ValuesIn(EveryTwin()), NameOf);

} // namespace
