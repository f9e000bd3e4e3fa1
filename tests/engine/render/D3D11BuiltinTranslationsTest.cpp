/*
 * Checks the shader translations that U7D3D11AddBuiltinTranslations registers against the requests
 * that look them up. RequestFor turns a built-in compilation into the request whose key finds a
 * prepared translation, and the tests compare what is found with a fresh Translate of that same
 * request. A change to the source or to an argument must miss the prepared entries. The last test
 * starts a device in a child process with an empty home and counts which built-in translations
 * ended up in the user's store.
 */
#include "d3d11/ShaderTranslation.h"
#include "render/U7D3D11BuiltinPrograms.h"
#include "render/U7D3D11Device.h"
#include "render/U7D3D11ShaderCatalog.h"
#include "support/ChildTest.h"
#include "support/Sandbox.h"
#include "support/ThreadChecker.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStandardPaths>

#include <cstring>
#include <string>
#include <vector>

namespace {

using d3d11_detail::FindPreparedShader;
using d3d11_detail::RequestOf;
using d3d11_detail::ShaderRequest;

// Names the scratch home for the child process. The parent passes it to ChildTest and the child
// asks PlaysChild for it, so both sides must use the same name.
constexpr char kHomeOfAFirstStart[] = "VELDRA_TEST_FIRST_START_HOME";

/// The request D3DCompile makes of the compilation, with the catalog's defines.
ShaderRequest RequestFor(const U7D3D11BuiltinCompilation& compilation, const std::string& source)
{
    std::vector<D3D_SHADER_MACRO> macros;
    for (const char* define : compilation.defines)
        macros.push_back({define, "1"});
    // The null pair ends the list, so a size of 1 means that there are no defines. Null is then
    // passed in place of a list that holds only its end.
    macros.push_back({nullptr, nullptr});
    const std::optional<ShaderRequest> request =
        RequestOf(source.c_str(), source.size(), compilation.name, macros.size() > 1 ? macros.data() : nullptr, "main",
                  compilation.target, compilation.flags);
    EXPECT_TRUE(request) << compilation.name;
    // EXPECT_TRUE doesn't stop the function, so a request that could not be made comes back as an
    // empty one instead of an empty optional being read.
    return request.value_or(ShaderRequest{});
}

qsizetype FilesKeptByTheUser()
{
    // Hidden files count and subfolders don't. A folder that does not exist gives an empty list,
    // hence 0.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/shaders";
    return QDir(folder).entryList(QDir::Files | QDir::Hidden).size();
}

TEST(D3D11BuiltinTranslations, EachIsWhatATranslationAtRunTimeMakes)
{
    U7D3D11AddBuiltinTranslations();
    const std::vector<U7D3D11BuiltinCompilation> compilations = U7D3D11BuiltinCompilations();
    // The 30 programs of a device's start and the 8 variants of an unadjusted picture.
    ASSERT_EQ(compilations.size(), 38u);
    for (const U7D3D11BuiltinCompilation& compilation : compilations) {
        const ShaderRequest request = RequestFor(compilation, compilation.source);
        const std::optional<d3d11_detail::StoredShader> prepared = FindPreparedShader(request.key);
        // Stops the test here, because the comparisons below read through the optional.
        ASSERT_TRUE(prepared) << compilation.name << " was not translated with the build";
        const d3d11_detail::Translation fresh = d3d11_detail::Translate(request);
        ASSERT_EQ(fresh.result, S_OK) << compilation.name << ": " << fresh.messages;
        EXPECT_EQ(prepared->code, fresh.code) << compilation.name;
        EXPECT_EQ(prepared->messages, fresh.messages) << compilation.name;
    }
}

TEST(D3D11BuiltinTranslations, AChangedSourceMissesThemAndIsTranslated)
{
    U7D3D11AddBuiltinTranslations();
    // The program is picked by its position. The name check below makes a reordered list fail at
    // once instead of testing some other program.
    const U7D3D11BuiltinCompilation blend = U7D3D11BuiltinCompilations().at(6);
    ASSERT_STREQ(blend.name, "BlendPS");
    // A trailing comment leaves the program's meaning alone but changes its text, which is enough
    // for another key.
    const std::string changed = std::string(blend.source) + "\n// changed after the build\n";
    const ShaderRequest request = RequestFor(blend, changed);
    EXPECT_FALSE(FindPreparedShader(request.key));

    // Null defines match what RequestFor passes for an empty list, so both sides of the comparison
    // below describe the same compilation.
    ComPtr<ID3DBlob> code;
    ASSERT_EQ(D3DCompile(changed.c_str(), changed.size(), blend.name, nullptr, nullptr, "main", blend.target,
                         blend.flags, 0, &code, nullptr),
              S_OK);
    const auto* bytes = static_cast<const std::uint8_t*>(code->GetBufferPointer());
    EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + code->GetBufferSize()), d3d11_detail::Translate(request).code);
    // Translated, it is kept for the next process, where the built-in program itself was not.
    EXPECT_EQ(FilesKeptByTheUser(), 1);
}

TEST(D3D11BuiltinTranslations, ARequestThatDiffersInAnyArgumentMissesThem)
{
    U7D3D11AddBuiltinTranslations();
    // The clip program with a define, so that a define more, one less and another value are each a request of its own.
    const U7D3D11BuiltinCompilation video = U7D3D11BuiltinCompilations().at(2);
    ASSERT_STREQ(video.name, "VideoPS");
    ASSERT_FALSE(video.defines.empty());
    // The defaults describe the unchanged request, with a null target or source name standing for
    // the program's own. A row therefore needs to spell out only the arguments up to the one it
    // changes.
    struct Variation {
        const char* name;
        const char* entry = "main";
        const char* target = nullptr;
        UINT flags = kU7D3D11BuiltinFlags;
        const char* sourceName = nullptr;
        /// Of the first define.
        const char* value = "1";
        bool defineMore = false;
        bool defineLess = false;
    };
    const Variation variations[] = {
        {"the same"},
        {"another entry point", "other"},
        {"another target", "main", "ps_4_0"},
        {"other flags", "main", nullptr, kU7D3D11PluginFlags},
        {"another name", "main", nullptr, kU7D3D11BuiltinFlags, "OtherPS"},
        {"another value of a define", "main", nullptr, kU7D3D11BuiltinFlags, nullptr, "0"},
        {"a define more", "main", nullptr, kU7D3D11BuiltinFlags, nullptr, "1", true},
        {"a define less", "main", nullptr, kU7D3D11BuiltinFlags, nullptr, "1", false, true},
    };
    for (const Variation& variation : variations) {
        SCOPED_TRACE(variation.name);
        std::vector<D3D_SHADER_MACRO> macros;
        // Leaving a define out skips the first one. Otherwise the first takes the row's value and
        // the later ones stay at "1".
        for (std::size_t i = variation.defineLess ? 1 : 0; i < video.defines.size(); ++i)
            macros.push_back({video.defines[i], i == 0 ? variation.value : "1"});
        if (variation.defineMore)
            macros.push_back({"VELDRA_NOT_A_STAGE", "1"});
        macros.push_back({nullptr, nullptr});
        const std::optional<ShaderRequest> request =
            RequestOf(video.source, std::strlen(video.source), variation.sourceName ? variation.sourceName : video.name,
                      macros.size() > 1 ? macros.data() : nullptr, variation.entry,
                      variation.target ? variation.target : video.target, variation.flags);
        ASSERT_TRUE(request);
        // The address tells the rows apart: the first, unchanged one must be found and the others
        // must miss. Without that first row, a lookup that never finds anything would pass.
        EXPECT_EQ(FindPreparedShader(request->key).has_value(), &variation == &variations[0]);
    }
}

/// How many of the built-in programs' translations the user's store holds; its kept OpenGL programs are not counted.
qsizetype TranslationsKeptByTheUser()
{
    qsizetype kept = 0;
    for (const U7D3D11BuiltinCompilation& compilation : U7D3D11BuiltinCompilations())
        kept += d3d11_detail::ShaderStore::OfUser()->Find(RequestFor(compilation, compilation.source).key).has_value();
    return kept;
}

TEST(D3D11BuiltinTranslations, AFirstStartWithAnEmptyCacheTranslatesNothing)
{
    // This body runs in two processes. The child takes this branch, reports one line and returns,
    // while the parent goes past it and starts the child.
    if (const auto home = test::ChildTest::PlaysChild(kHomeOfAFirstStart)) {
        // Set before the device is made, so that its start already works with the scratch home.
        qputenv("HOME", home->toUtf8());
        const platform::WindowHandle window = std::make_shared<platform::NativeWindow>(0, QSize(8, 8));
        U7D3D11Device device(std::make_unique<U7D3D11ShaderCatalog>());
        const bool started = device.Initialize(window);
        test::ChildTest::Say("started " + QByteArray::number(started) + " kept " +
                             QByteArray::number(TranslationsKeptByTheUser()));
        device.Shutdown();
        return;
    }
    VELDRA_SKIP_UNDER_THREAD_CHECKER_FOR_QPROCESS();
    const QString home = test::ScratchPath("first-start");
    QDir().mkpath(home);
    test::ChildTest firstStart(kHomeOfAFirstStart, home);
    // A successful start prints as 1, so the child's whole line is "started 1 kept 0" and this is
    // what follows the prefix.
    EXPECT_EQ(firstStart.LineAfter("started "), "1 kept 0");
    firstStart.Finish();
}

} // namespace
