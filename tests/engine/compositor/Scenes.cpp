/*
 * Compares rendered frames with expected pixels and runs lists of scenes through one parameterised
 * test. A scene fills a fresh stage, is rendered at its own time and checked probe by probe, then
 * rendered again to show that a repeat gives the same picture. The mixing helper works out the
 * colours that blends should give.
 */
#include "Scenes.h"

#include "render/U7RenderDeviceFactory.h"

namespace scenes {

// A share of 0 gives `from` and 1 gives `to`, rounded per channel: black to white at 0.5 is 127.5,
// so 128. The result is opaque.
QRgb Mix(QRgb from, QRgb to, double share)
{
    const auto mixed = [&](int (*channel)(QRgb)) {
        return qRound(channel(from) + (channel(to) - channel(from)) * share);
    };
    return qRgb(mixed(qRed), mixed(qGreen), mixed(qBlue));
}

void ExpectPixels(const QImage& frame, const std::vector<Probe>& probes, int tolerance)
{
    const auto text = [](QRgb c) {
        return QString("(%1, %2, %3, %4)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)).arg(qAlpha(c)).toStdString();
    };
    for (const auto& [x, y, wanted] : probes) {
        const QRgb got = frame.pixel(x, y);
        const auto isClose = [got, wanted = wanted, tolerance](int (*channel)(QRgb)) {
            return std::abs(channel(got) - channel(wanted)) <= tolerance;
        };
        EXPECT_TRUE(isClose(qRed) && isClose(qGreen) && isClose(qBlue) && isClose(qAlpha))
            << "at " << x << ", " << y << ": " << text(got) << " instead of " << text(wanted);
    }
}

std::string NameOf(const testing::TestParamInfo<SceneTable::ParamType>& info)
{
    const auto& [backend, scene] = info.param;
    return scene.name + "_" + U7RenderDeviceFactory::BackendName(backend);
}

TEST_P(SceneTable, Draws)
{
    const auto& [backend, scene] = GetParam();
    test::Stage stage(kCanvas, {}, backend);
    scene.build(stage);
    const QImage frame = stage.Render(scene.timeMs);
    // An empty list means that Direct3D 11 is held to the common probes.
    const bool ownProbes = backend == U7RenderBackend::D3D11 && !scene.d3d11Probes.empty();
    ExpectPixels(frame, ownProbes ? scene.d3d11Probes : scene.probes);
    // Now from the caches, and over whatever the targets were left with.
    EXPECT_TRUE(stage.Render(scene.timeMs) == frame);
}

} // namespace scenes
