#include "Program.h"

#include "aimodels/U7ModelStore.h"
#include "clipmodel/CloudMediaManager.h"
#include "session/U7ProjectManager.h"
#include "support/AppSession.h"
#include "support/ChildTest.h"
#include "support/CloudService.h"
#include "support/Media.h"
#include "support/ThreadChecker.h"

#include <QDirIterator>
#include <gmock/gmock.h>

using namespace test;

namespace {

constexpr char kKilledMidDownload[] = "VELDRA_KILLED_MID_DOWNLOAD";
constexpr char kFilm[] = "/results/film.mp4";

/// The files that a download writes to before they are whole, under `folder`.
QStringList Unfinished(const QString& folder)
{
    QStringList found;
    for (QDirIterator each(folder, {".partial-*", "*.part"}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
         each.hasNext();)
        found << each.next();
    return found;
}

QString CacheFolder()
{
    return U7ProjectManager::DefaultProjectRoot() + "/.cloudMediaCache";
}

/// The child's part: the editor with a draft open, downloading a model and a cloud result, which the service sends
/// only half of; it says so once both have bytes on disk, and waits to be killed.
bool PlayedTheKilledEditor()
{
    const std::optional<QString> home = ChildTest::PlaysChild(kKilledMidDownload);
    if (!home)
        return false;
    qputenv("HOME", QFile::encodeName(*home));
    const AppDraft draft;
    U7EnhanceModelStore::Instance().EnsureReady();
    const QString url = qEnvironmentVariable("U7_API_BASE") + kFilm;
    QString savePath;
    CloudMediaManager::GetInstance().GetSavePath(url, CloudMediaManager::SavePathType::VideoAgent, savePath);
    CloudMediaManager::GetInstance().DownloadFile(url, savePath);
    const auto written = [](const QString& folder) {
        const QStringList files = Unfinished(folder);
        return std::ranges::any_of(files, [](const QString& file) { return QFileInfo(file).size() > 0; });
    };
    // The film's own folder: the editor's previews of the cloud fonts also pass through the cache, and one of them
    // with bytes says nothing of the film.
    if (WaitUntil([&] { return written(U7ModelStore::ModelDir()) && written(QFileInfo(savePath).path()); }))
        ChildTest::Say("downloading");
    ChildTest::GoOnWhenTold();
    return true;
}

} // namespace

TEST(Restart, WhatAKilledEditorWasDownloadingIsClearedAtTheNextStart)
{
    if (PlayedTheKilledEditor())
        return;
    VELDRA_SKIP_UNDER_THREAD_CHECKER_FOR_QPROCESS();
    const CloudService service;
    const QString model = WriteFile(ScratchPath("served/model"), QByteArray(4 << 20, 'm'));
    service.ServeFile(QString("/pc-ext/") + U7EnhanceModelStore::kModelFile, model);
    service.ServeFile(kFilm, MakeVideo("film.mp4", {.frames = 60}));
    // Half of each body, and then nothing, for as long as the editor lives.
    for (const QString& path : {QString("/pc-ext/") + U7EnhanceModelStore::kModelFile, QString(kFilm)})
        service.Script(path, {.hang = true, .cut = true, .times = Fault::kAlways});

    ChildTest killed(kKilledMidDownload, qEnvironmentVariable("HOME"));
    ASSERT_TRUE(killed.LineAfter("downloading"));
    killed.Kill();
    // Each file alone, its claim kept in the program's record of unfinished files; the editor may have been fetching
    // more than the two.
    const QStringList models = Unfinished(U7ModelStore::ModelDir());
    const QStringList cached = Unfinished(CacheFolder());
    ASSERT_EQ(models.size(), 1);
    ASSERT_FALSE(Unfinished(CacheFolder() + "/VideoAgent").isEmpty());

    Program veldra;
    ASSERT_TRUE(veldra.Shows("Veldra"));
    // What the new editor starts to download itself, such as the previews of the cloud fonts, is its own.
    const auto stillThere = [](const QStringList& files) {
        QStringList found;
        std::ranges::copy_if(files, std::back_inserter(found), [](const QString& file) { return QFile::exists(file); });
        return found;
    };
    EXPECT_THAT(stillThere(models), testing::IsEmpty());
    EXPECT_THAT(stillThere(cached), testing::IsEmpty());
    EXPECT_FALSE(U7EnhanceModelStore::ModelsReady());
}
