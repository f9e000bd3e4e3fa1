/*
 * Drives the start window with simulated clicks and keys over draft folders on disk, then compares
 * the list it shows, the files left behind and the prompts raised. A test lays out its drafts
 * first and then builds Home, whose constructor shows the window. Prompts pile up in
 * session.prompts.texts, so a check covers what was asked since the test began or since the texts
 * were last emptied. Some tests put damaged files or pipes in place of a draft's own.
 */
#include "Home.h"

#include "home/DraftFiles.h"

#include "support/Media.h"
#include "support/PipeSwap.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QToolButton>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace test;
using testing::UnorderedElementsAre;

namespace {

class Drafts : public testing::TestWithParam<Language> {
protected:
    // Creates the draft through the project manager and closes it again, so none is left open when
    // the window starts. The returned folder has no trailing slash.
    QString MakeDraft(const QString& name, int ageMinutes = 0) const
    {
        EXPECT_TRUE(U7ProjectManager::Instance().CreateProject(name, {}));
        U7ProjectManager::Instance().CloseProject();
        QFile scene(root + name + '/' + name + ".json");
        // setFileTime() needs an open file, and Append opens this one without truncating the
        // scene.
        EXPECT_TRUE(scene.open(QIODevice::Append));
        // The list runs newest first: age 1 is 60 seconds ago and comes before age 2, 120 seconds
        // ago.
        scene.setFileTime(QDateTime::currentDateTime().addSecs(-60 * ageMinutes), QFile::FileModificationTime);
        return root + name;
    }

    // Declared before root, so the session is set up by the time the default project root is asked
    // for.
    AppSession session{GetParam()};
    const QString root = U7ProjectManager::DefaultProjectRoot() + '/';
};

using DraftFaults = Drafts;

} // namespace

INSTANTIATE_TEST_SUITE_P(In, Drafts, testing::Values(Language::Chinese, Language::English));
// The alias shares the fixture but gives a suite of its own, which runs in Chinese alone because
// its expected prompts are Chinese literals.
INSTANTIATE_TEST_SUITE_P(In, DraftFaults, testing::Values(Language::Chinese));

TEST_P(Drafts, AreCreatedListedCopiedRenamedAndDeleted)
{
    MakeDraft("Older", 2);
    MakeDraft("旅行", 1);
    Home home;
    EXPECT_EQ(home.Names(), QStringList({"旅行", "Older"}));
    // Kept to compare addresses below: changes to other drafts must leave this item's widget in
    // place, not rebuild the list.
    const DraftItem* untouched = home.Items().last();

    home.Click("widget_create");
    EXPECT_FALSE(home.window.isVisible());
    const U7Material video(ResourceType::Video, MakeVideo("a.mp4", {.frames = 45}), "a");
    U7Cutter::Instance().AddClip(&video);
    home.Editor()->Leave();
    EXPECT_TRUE(home.window.isVisible());
    EXPECT_EQ(home.Names(), QStringList({"新草稿", "旅行", "Older"}));
    // 45 frames are one second and 15 frames at 30 a second, so the last field counts frames, not
    // hundredths.
    EXPECT_EQ(home.Items().first()->findChildren<QLabel*>().last()->text(), "00:00:01.15");

    home.Choose("新草稿", Home::kCopy);
    home.Choose("新草稿", Home::kCopy);
    // The spaces at both ends are dropped, while the inner space and the dot stay.
    home.Rename("新草稿(1)", " 我的 影片.v2 ");
    home.Choose("新草稿", Home::kDelete);
    EXPECT_THAT(home.Names(), UnorderedElementsAre("我的 影片.v2", "新草稿(2)", "旅行", "Older"));
    EXPECT_EQ(home.Items().last(), untouched);
    // Three drafts, two copies more and one deleted leave four.
    EXPECT_EQ(home.Button("label_project")->text(), GetParam() == Language::English ? "Drafts (4)" : "草稿 (4)");
    EXPECT_FALSE(QDir(root + "新草稿").exists());

    // Opening the renamed copy shows that its scene still loads under the new name, with the
    // clip's 45 frames.
    home.ClickOn("我的 影片.v2", "thumbnail");
    EXPECT_EQ(U7Cutter::Instance().GetTimeLength(), Frame(45));
    // The one box asked before the delete, and answered yes.
    ASSERT_EQ(session.prompts.texts.size(), 1);
    EXPECT_THAT(session.prompts.texts.first().toStdString(), testing::HasSubstr("新草稿"));
}

TEST_P(DraftFaults, MediaInsideADraftFollowsItsCopyAndItsNewName)
{
    const QString folder = MakeDraft("Trip");
    const QString media = WriteFile(folder + "/Medias/a.mp4", ReadFile(MakeVideo("a.mp4")));
    Home home;
    home.ClickOn("Trip", "thumbnail");
    const U7Material video(ResourceType::Video, media, "a");
    U7Cutter::Instance().AddClip(&video);
    home.Editor()->Leave();

    home.Choose("Trip", Home::kCopy);
    // Only the case changes. Where the file system ignores case, the new name already seems taken
    // by the draft itself, and the rename must still go through.
    home.Rename("Trip", "trip");
    for (const QString name : {"trip", "Trip(1)"}) {
        home.ClickOn(name, "thumbnail");
        ASSERT_TRUE(U7Cutter::Instance().GetClip(0, 0));
        // The clip was added with a path under Trip, so both the copy and the renamed draft must
        // now point into their own folders.
        EXPECT_EQ(U7Cutter::Instance().GetClip(0, 0)->GetMaterial().GetFilePath(), root + name + "/Medias/a.mp4");
        home.Editor()->Leave();
    }
}

TEST_P(DraftFaults, ARefusedNameChangesNothing)
{
    MakeDraft("Trip");
    MakeDraft("Other");
    // Blocks the draft's own scene file: Trip.json cannot become taken.json while this one is
    // there.
    WriteFile(root + "Trip/taken.json", "{}");
    // With the file gone, the ProjInfo case below asks that the name itself be refused, not just a
    // clash with an existing file.
    QFile::remove(root + "Trip/ProjInfo.json");
    const Home home;
    // Pairs what is typed with the prompts expected. "Trip " trims to the present name and passes
    // silently, while " " trims to nothing and is reported.
    const std::pair<QString, QStringList> cases[] = {
        {"Trip ", {}},
        {" ", {"名称不能为空"}},
        {"../Trip", {"名称包含非法字符"}},
        {"Other", {"已存在同名草稿"}},
        {"taken", {"重命名失败"}},
        {"ProjInfo", {"重命名失败"}},
    };
    for (const auto& [name, told] : cases) {
        home.Rename("Trip", name);
        // Taking the texts out leaves the list empty, so the next case sees only its own prompts.
        EXPECT_EQ(std::exchange(session.prompts.texts, {}), told);
        EXPECT_THAT(home.Names(), UnorderedElementsAre("Trip", "Other"));
    }

    // The folder vanishes while the window still lists it; the failed rename must also drop the
    // stale item.
    QDir(root + "Trip").removeRecursively();
    home.Rename("Trip", "New");
    EXPECT_EQ(session.prompts.texts, QStringList{"草稿不存在或已被删除"});
    EXPECT_EQ(home.Names(), QStringList{"Other"});
}

TEST_P(DraftFaults, IsDeletedOnlyOnceTheUserSaysSo)
{
    WriteFile(MakeDraft("Trip") + "/Trip.mp4", "film");
    const Home home;
    // One scripted answer, which declines. It is used up by the first delete, so the second box
    // gets the default yes.
    session.prompts.buttons = {1};
    home.Choose("Trip", Home::kDelete);
    EXPECT_EQ(session.prompts.texts,
              QStringList{"确定删除草稿“Trip”？草稿文件夹及其中的所有文件都会被删除，此操作无法撤销。"});
    EXPECT_TRUE(QFile::exists(root + "Trip/Trip.mp4"));
    EXPECT_EQ(home.Names(), QStringList{"Trip"});

    home.Choose("Trip", Home::kDelete);
    EXPECT_FALSE(QDir(root + "Trip").exists());
    EXPECT_EQ(home.Names(), QStringList());
}

TEST_P(DraftFaults, ACopyThatFailsLeavesNothingAndSaysSo)
{
    WriteFile(MakeDraft("Trip") + "/Medias/large.bin", QByteArray(200'000, 'x'));
    const Home home;
    {
        // The limit is half the size of large.bin and holds only for this block, so the checks
        // after it run with the disk back to normal.
        const FullDisk full(100'000);
        home.Choose("Trip", Home::kCopy);
    }
    EXPECT_EQ(session.prompts.texts, QStringList{"复制草稿失败"});
    EXPECT_FALSE(QDir(root + "Trip(1)").exists());
}

TEST_P(DraftFaults, ADraftThatDoesNotOpenLeavesTheUserAtTheStart)
{
    WriteFile(MakeDraft("Broken") + "/Broken.json", "{");
    MakeDraft("Good");
    Home home;
    home.ClickOn("Broken", "thumbnail");
    EXPECT_TRUE(home.window.isVisible());
    // The broken draft must not reach DoExport, so the editor's notes below begin with the good
    // one.
    home.Choose("Broken", Home::kExport);
    home.Choose("Good", Home::kExport);
    EXPECT_EQ(home.Editor()->asked, QStringList({"export Good", "reset"}));
    EXPECT_FALSE(home.Editor()->isVisible());
    // With nothing to save, this fails: the exported draft was not left open behind the start
    // window.
    EXPECT_FALSE(U7ProjectManager::Instance().SaveProject());
}

TEST(DraftName, MustSuitEveryFileSystemAndNotHideTheDraft)
{
    // Device names count only as the whole part before the first dot, so CONsole and a.con pass,
    // and COM0 is not among them.
    for (const char* name : {"Trip", "旅行 2.0", "CONsole", "COM0", "a.con"})
        EXPECT_TRUE(DraftFiles::isValidProjectName(name)) << name;
    // Windows drops a trailing dot or space and reserves con and LPT9 in either case, even with an
    // extension; a leading dot hides the folder on Unix.
    for (const char* name :
         {"", ".", "..", ".hidden", "Trip.", "Trip ", "a\tb", "a\\b", "a:b", "a|b", "con.draft", "LPT9"})
        EXPECT_FALSE(DraftFiles::isValidProjectName(name)) << name;
}

TEST_P(Drafts, ShowTheirThumbnailsOnceTheStartWindowShowsAndReadNoneWhileItIsHidden)
{
    const QString folder = MakeDraft("Trip");
    QImage cover(160, 90, QImage::Format_RGB32);
    cover.fill(Qt::red);
    ASSERT_TRUE(cover.save(U7ProjectManager::GetThumbnailFile(folder)));
    const auto thumbnail = [](const DraftItem* item) {
        const QIcon icon = item->findChild<QToolButton*>("thumbnail")->icon();
        return icon.isNull() ? QImage() : icon.pixmap(110, 110).toImage();
    };

    // As for an editor started on a draft, which never shows the start window.
    InitialWidget hidden({}, [] { return std::make_unique<BareEditor>(); });
    // The item exists although its window was never shown, so the empty icon means the picture was
    // not loaded, not that the draft is missing.
    const auto* unseen = hidden.findChild<DraftItem*>();
    ASSERT_NE(unseen, nullptr);
    EXPECT_TRUE(thumbnail(unseen).isNull());

    const Home home;
    const QImage shown = thumbnail(home.Items().first());
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.pixelColor(shown.rect().center()), QColor(Qt::red));
}

// A draft's picture swapped for a pipe between the look at its name and its reading, as another program may do, shows
// as the picture that was looked at, and the start window does not wait.
TEST_P(DraftFaults, WhosePictureIsSwappedForAPipeAfterItsLookShowsThePictureWithoutWaiting)
{
    const QString folder = MakeDraft("Trip");
    QImage cover(160, 90, QImage::Format_RGB32);
    cover.fill(Qt::red);
    const QString picture = QFileInfo(U7ProjectManager::GetThumbnailFile(folder)).absoluteFilePath();
    ASSERT_TRUE(cover.save(picture));
    const PipeAtWaitingOpen swap(picture);
    // Filled inside the callback, because the window and its items are gone when that returns.
    QImage shown;
    EXPECT_TRUE(ReturnsWhileThePipeIsSilent(picture, [&] {
        const Home home;
        const QIcon icon = home.Items().first()->findChild<QToolButton*>("thumbnail")->icon();
        shown = icon.isNull() ? QImage() : icon.pixmap(110, 110).toImage();
    }));
    EXPECT_FALSE(swap.Swapped()) << "the picture was opened by its name again";
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.pixelColor(shown.rect().center()), QColor(Qt::red));
}

// A draft's picture and facts are read by name as the start window shows. Pipes that nobody writes in their place
// would hold the window for good, so a watch ends such a wait by opening them for writing after a while, and tells.
TEST_P(DraftFaults, WhosePictureAndFactsArePipesIsListedWithoutWaitingForThem)
{
    const QString folder = MakeDraft("Trip");
    const QStringList pipes{U7ProjectManager::GetThumbnailFile(folder), folder + "/ProjInfo.json"};
    for (const QString& pipe : pipes) {
        // mkfifo() fails if anything already has the name.
        QFile::remove(pipe);
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0) << pipe.toStdString();
    }
    std::atomic<bool> shown = false;
    std::atomic<bool> held = false;
    // Started after the last ASSERT, since returning early with the thread unjoined would end the
    // whole program.
    std::thread watch([&] {
        // Grants the window 100 waits of 100 ms, about ten seconds, before counting it as held.
        for (int waited = 0; waited < 100 && !shown; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        while (!shown) {
            held = true;
            for (const QString& pipe : pipes) {
                // Without a reader, a non-blocking open for writing fails at once, so the watch
                // cannot hang. With one, it succeeds, and the close gives the reader its end of
                // file.
                const int writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (writer >= 0)
                    ::close(writer);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    {
        const Home home;
        // Lets reads that start only from the event loop happen while the watch still runs.
        QTest::qWait(200);
        shown = true;
        watch.join();
        EXPECT_FALSE(held);
        EXPECT_EQ(home.Names(), QStringList{"Trip"});
    }
}
