// A transition joins two clips of one track: whatever it does to them, the tracks below show as they are around them.
#include "Scenes.h"

#include "clipmodel/U7Track.h"
#include "plugins/U7Transition.h"
#include "plugins/U7TransitionLocal.h"
#include "plugins/U7TransitionPluginManager.h"
#include "render/U7RenderDeviceFactory.h"

namespace scenes {
namespace {

using test::FlatPicture;
using test::Stage;

constexpr QRgb kOutgoing = qRgb(200, 60, 40);
constexpr QRgb kIncoming = qRgb(40, 90, 200);
/// Centred on the canvas, as the stage places a picture.
constexpr QRect kUpperArea(40, 23, 80, 44);

/// Stripes one pixel wide in two colours, which any blur, block, shift or tint of them would change.
QImage Stripes()
{
    QImage picture(kCanvas, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, (x + y) % 2 ? qRgb(180, 110, 60) : qRgb(0, 120, 120));
    }
    return picture;
}

struct Joining {
    QString name;
    ResourceSubType subType;
};

std::vector<Joining> EveryTransition()
{
    std::vector<Joining> all;
    for (int type = 1; type <= 9; ++type)
        all.push_back(
            {U7TransitionLocal::GetTransitionName(static_cast<TransitionType>(type)), ResourceSubType::Local});
    for (const QString& name : U7TransitionPluginManager::GetInstance()->GetPluginList())
        all.push_back({name, ResourceSubType::LocalPlugin});
    return all;
}

int Distance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

class TransitionOnAnUpperTrack : public testing::TestWithParam<U7RenderBackend> {};

TEST_P(TransitionOnAnUpperTrack, LeavesTheLowerTrackAsItIsOutsideItsClips)
{
    const QImage lower = Stripes();
    const std::vector<Joining> transitions = EveryTransition();
    // The nine built-in ones and the shipped plug-ins.
    ASSERT_GT(transitions.size(), 9U);
    for (const auto& [name, subType] : transitions) {
        SCOPED_TRACE(name.toStdString());
        Stage stage(kCanvas, {}, GetParam());
        stage.Add(lower)->SetDuration(U7Time(2 * Stage::kClipMs), true);
        U7TrackClip* first = stage.Add(FlatPicture(kUpperArea.size(), kOutgoing));
        stage.Add(FlatPicture(kUpperArea.size(), kIncoming), {}, first);
        const U7Material material(ResourceType::Transition, name, name, subType);
        U7Transition* transition = first->GetTrack()->AddTransition(&material, first);
        ASSERT_NE(transition, nullptr);
        transition->SetTimeLen(1000);

        for (const std::int64_t timeMs : {1700, 1950, 2050, 2300}) {
            SCOPED_TRACE(timeMs);
            const QImage frame = stage.Render(timeMs);
            int changedOutside = 0;
            int drawnInside = 0;
            QPoint firstChanged;
            for (int y = 0; y < frame.height(); ++y) {
                for (int x = 0; x < frame.width(); ++x) {
                    const int distance = Distance(frame.pixel(x, y), lower.pixel(x, y));
                    if (kUpperArea.contains(x, y))
                        drawnInside += distance > 40;
                    else if (distance > 2 && changedOutside++ == 0)
                        firstChanged = {x, y};
                }
            }
            EXPECT_EQ(changedOutside, 0) << "first at " << firstChanged.x() << ", " << firstChanged.y();
            // Within them the transition is drawn, though a push may carry much of its clips out of their place.
            EXPECT_GT(drawnInside, kUpperArea.width() * kUpperArea.height() / 10);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, TransitionOnAnUpperTrack, testing::ValuesIn(kBackends),
                         [](const auto& info) { return U7RenderDeviceFactory::BackendName(info.param); });

} // namespace
} // namespace scenes
