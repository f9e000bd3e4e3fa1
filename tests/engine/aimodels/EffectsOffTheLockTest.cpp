#include "aimodels/U7BeautyRetouchApply.h"
#include "aimodels/U7FacePrivacyApply.h"
#include "foundation/SceneLock.h"
#include "onnx/U7OnnxSession.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <vector>

namespace {

U7Image Grey()
{
    U7Image frame;
    const std::vector<std::uint8_t> grey(std::size_t{64} * 32 * 4, 128);
    frame.Initialize(64, 32, grey.data());
    return frame;
}

struct Effect {
    const char* name;
    std::function<void()> run;
    /// How the end of the run names it.
    const char* named;
};

std::vector<Effect> Effects()
{
    U7FacePrivacyParams hiding;
    hiding.enabled = true;
    U7BeautyRetouchState retouch;
    retouch.bodyEnabled = true;
    retouch.values[static_cast<std::size_t>(BeautyParam::SmallHead)] = 60;
    return {
        {"hiding faces", [hiding] { U7FacePrivacyApply::ApplyIfNeeded(Grey(), 0, hiding, nullptr, false); },
         "Hiding faces runs while this thread holds a scene's lock"},
        {"the retouch", [retouch] { U7BeautyRetouchApply::ApplyIfNeeded(Grey(), retouch, "clip"); },
         "The beauty retouch runs while this thread holds a scene's lock"},
        // Asked for before the file is even looked at.
        {"a model's loading", [] { U7OnnxSession().Load(QString("no such model.onnx"), {}); },
         "Loading a model runs while this thread holds a scene's lock"},
    };
}

// The effects are the work of a frame, done without the scene's lock: one run under it ends the test run, which thus
// proves, over the whole suite, that none does. The last gathering of a frame may run them, as it says so.
TEST(EffectsOffTheLock, AnEffectRunByAThreadThatHoldsASceneEndsTheRunUnlessThatIsMeant)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Effect& effect : Effects()) {
        SCOPED_TRACE(effect.name);
        effect.run();
        SceneLock scene;
        const std::scoped_lock hold(scene);
        {
            const scene_waits::SlowWorkAllowed meant;
            effect.run();
        }
        EXPECT_DEATH(effect.run(), effect.named);
    }
}

} // namespace
