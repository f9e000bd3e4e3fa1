#pragma once

#include "support/EngineStage.h"
#include "support/Media.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

/// Small scenes on a canvas of 160 by 90, each with pixels worked out from the formulas rather than from a rendering.
namespace scenes {

struct Probe {
    int x;
    int y;
    QRgb color;
};

struct Scene {
    std::string name;
    std::function<void(test::Stage&)> build;
    std::vector<Probe> probes;
    std::int64_t timeMs = 0;
    /// In place of `probes` on Direct3D 11, where it is meant to draw otherwise.
    std::vector<Probe> d3d11Probes = {};
};

inline void PrintTo(const Scene& scene, std::ostream* out)
{
    *out << scene.name;
}

inline constexpr QSize kCanvas(160, 90);
inline constexpr QRgb kBlack = qRgb(0, 0, 0);
inline constexpr QRgb kWhite = qRgb(255, 255, 255);
inline constexpr QRgb kTL = test::kTopLeft;
inline constexpr QRgb kTR = test::kTopRight;
inline constexpr QRgb kBL = test::kBottomLeft;
inline constexpr QRgb kBR = test::kBottomRight;

/// Every scene is drawn by each of these.
inline constexpr U7RenderBackend kBackends[] = {U7RenderBackend::OpenGL, U7RenderBackend::D3D11};
inline constexpr U7RenderBackend kOpenGlOnly[] = {U7RenderBackend::OpenGL};

QRgb Mix(QRgb from, QRgb to, double share);
/// Also expects the pixels to be opaque.
void ExpectPixels(const QImage& frame, const std::vector<Probe>& probes, int tolerance = 2);

class SceneTable : public testing::TestWithParam<std::tuple<U7RenderBackend, Scene>> {};
std::string NameOf(const testing::TestParamInfo<SceneTable::ParamType>& info);

} // namespace scenes

/// Adds a list of scenes to the table, drawn by every backend or by those listed.
#define DRAW_SCENES_ON(group, list, backends)                                                                          \
    INSTANTIATE_TEST_SUITE_P(group, SceneTable,                                                                        \
                             testing::Combine(testing::ValuesIn(backends), testing::ValuesIn(list)), NameOf)
#define DRAW_SCENES(group, list) DRAW_SCENES_ON(group, list, kBackends)
