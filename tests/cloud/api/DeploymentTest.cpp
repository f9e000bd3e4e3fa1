/*
 * Sets the deployment variables in the environment and checks what the settings functions make of
 * them. Accepted bases come back trimmed and without their closing slash, while refused ones come
 * back empty. The last test walks through the whole Setting enumeration, so that a setting without
 * documentation, or one that shares its variable, is noticed.
 */
#include "api/Deployment.h"
#include "support/LogCapture.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

namespace {

TEST(DeploymentSettings, ABaseIsEncryptedOrOnLoopback)
{
    const std::pair<const char*, const char*> cases[] = {
        {"https://api.example.com", "https://api.example.com"},
        {" https://api.example.com:8443/ ", "https://api.example.com:8443"},
        {"http://127.0.0.1:81", "http://127.0.0.1:81"},
        {"http://localhost", "http://localhost"},
        {"http://[::1]:81", "http://[::1]:81"},
        {"http://api.example.com", ""},
        {"http://127.0.0.1.example.com", ""},
        {"http://localhost@example.com", ""},
        {"api.example.com", ""},
        {"file:///etc", ""},
        {"", ""},
    };
    const test::LogCapture log;
    for (const auto& [given, used] : cases) {
        qputenv("U7_API_BASE", given);
        EXPECT_EQ(cloud::ApiBase().toStdString(), used);
    }
    // Once in a process: a test run that repeats this test sees it the first time.
    static int runs = 0;
    EXPECT_EQ(log.Lines().size(), runs++ == 0 ? 1 : 0);
}

TEST(DeploymentSettings, TheModelBaseMayBeALocalFolder)
{
    const std::pair<const char*, const char*> cases[] = {
        {"file:///srv/models/", "file:///srv/models"},
        {"file:///srv/my 模型", "file:///srv/my 模型"},
        {"https://models.example.com", "https://models.example.com"},
        {"file://example.com/models", ""},
        {"file:models", ""},
        {"ftp://127.0.0.1/models", ""},
    };
    const test::LogCapture log;
    for (const auto& [given, used] : cases) {
        qputenv("U7_MODEL_BASE", given);
        EXPECT_EQ(cloud::ModelBase().toStdString(), used) << given;
    }
    // Only the model base takes a folder.
    qputenv("U7_API_BASE", "file:///srv/models");
    EXPECT_EQ(cloud::ApiBase(), "");
}

TEST(DeploymentSettings, EachIsDocumentedAndCanBeOverridden)
{
    const QByteArray documentation = test::ReadFile(test::SourcePath("docs/settings.md"));
    // Relies on the enumerators running from 0 without gaps, with UiLanguage as the last. A
    // setting added behind it would go unchecked.
    for (int i = 0; i <= static_cast<int>(deployment::Setting::UiLanguage); ++i) {
        const auto setting = static_cast<deployment::Setting>(i);
        const QByteArray name = deployment::Name(setting);
        const QByteArray value = "https://host" + QByteArray::number(i);
        EXPECT_NE(deployment::Value(setting).left(12), "https://host") << name.constData() << " shares its variable";
        qputenv(name, value);
        EXPECT_EQ(deployment::Value(setting), value);
        EXPECT_TRUE(documentation.contains("| `" + name + "` |")) << name.constData();
    }
}

} // namespace
