/*
 * Builds text clips without a draft and takes them through a save, a load or an animation, so a
 * test can look at one clip alone. A new clip is initialized first and given its parameters
 * second. The helpers are static and keep nothing between calls; what tests share is the font
 * database, a singleton that the constructor fills before each test body.
 */
#pragma once

#include "clipmodel/StreamIO.h"
#include "clipmodel/U7SceneLoadContext.h"
#include "clipmodel/U7SceneSaveContext.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "text/U7FontDatabase.h"
#include "text/U7TextClip.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

/// The installed fonts, and text clips on a 1920 x 1080 canvas that belong to no draft.
class TextFixture : public testing::Test {
protected:
    TextFixture() { U7FontDatabase::GetInstance()->AddSystemFont(); }

    static std::unique_ptr<U7TextClip> MakeClip(const ParamMap& params = {})
    {
        const U7Material material(ResourceType::Text, {}, "text");
        auto clip = std::make_unique<U7TextClip>(&material);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile
        // in a function that returns one.
        EXPECT_TRUE(clip->Initialize({}));
        clip->SetParameters(params);
        return clip;
    }

    static ClipData Saved(const U7TrackClip& clip)
    {
        U7SceneSaveContext context;
        return clip.SaveScene(context);
    }

    static std::unique_ptr<U7TextClip> Reopened(const U7TextClip& clip)
    {
        auto reopened = MakeClip();
        U7SceneLoadContext context;
        EXPECT_TRUE(reopened->LoadScene(Saved(clip), context));
        return reopened;
    }

    static ParamMap AllParams(const U7TrackClip& clip)
    {
        ParamMap params;
        clip.GetParameters(params, false);
        return params;
    }

    /// Gives a property a key at the first frame and one at frame 30.
    static void Animate(U7TrackClip& clip, int id, const std::string& from, const std::string& to)
    {
        U7AnimPropertyInterface* property = clip.GetAnimProperty(id);
        property->AddKey(0, 0);
        property->SetValue(0, 0, from);
        // Frame and milliseconds name the same moment, 30 frames in 1000 ms, so 33 ms falls on
        // frame 1.
        property->SetValue(30, 1000, to);
    }

    static QSize ImageSize(U7ImageInterface& clip)
    {
        const auto [width, height] = clip.GetImageSize(0, 0);
        return {width, height};
    }

    static std::string Picture(const QString& name, QSize size = {200, 100})
    {
        return test::MakePicture(name, size).toStdString();
    }
};

// googletest finds this by argument-dependent lookup, so it belongs in the namespace of QSize.
inline void PrintTo(const QSize& size, std::ostream* out)
{
    *out << size.width() << 'x' << size.height();
}
