/*
 * Works through the cloud space tab as a signed-in user: uploading, filing, renaming, moving,
 * deleting, paging and adding to the timeline, with the service's failures in between. The
 * CloudSpace fixture signs in and offers helpers that click the page's buttons, answer its boxes
 * and wait for it to settle. Answers to dialogs are set up before the action that opens them.
 * After most actions the tests wait until the expected entries are there and the spinner is gone,
 * because a change is followed by a new listing.
 */
#include "Panel.h"

#include "api/U7VideoHttpCallAsync.h"
#include "kit/MessageBoxBase.h"
#include "kit/Spinner.h"
#include "resources/PageCloudSpace.h"

#include "support/CloudService.h"
#include "support/Media.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

using namespace test;
using namespace std::chrono_literals;

namespace {

constexpr char kListPath[] = "/cloudFile/getFileList";
constexpr char kCreateFilePath[] = "/cloudFile/createFile";
constexpr char kUploadPath[] = "/file/requestUploadDemoPost";

class CloudSpace : public testing::Test {
protected:
    // Signs in before a page is opened, so that Open() leads straight to a listing.
    CloudSpace() { panel.LogIn(service.SignIn()); }

    QWidget* Open() { return panel.widget.changeToPage(PageType::Media, PageSubType::Cloud_Media); }

    // Gives an empty string while the label is hidden, so a leftover text does not count.
    // isVisibleTo(page) ignores whether the page itself is on screen.
    static QString Status(QWidget* page)
    {
        const auto* status = page->findChild<QLabel*>("status");
        return status->isVisibleTo(page) ? status->text() : QString();
    }

    static bool Waits(QWidget* page) { return page->findChild<Spinner*>()->isVisible(); }

    static void Click(QWidget* page, const char* name)
    {
        QTest::mouseClick(page->findChild<QPushButton*>(name), Qt::LeftButton);
    }

    /// Waits until the page shows that many entries and waits for nothing.
    static bool Shows(QWidget* page, qsizetype count)
    {
        // The count alone could already be right while a listing is still running, so the spinner
        // must be down too.
        return WaitUntil([&] { return Tiles(page).size() == count && !Waits(page); });
    }

    static ManagerItem* Tile(QWidget* page, const QString& name)
    {
        for (ManagerItem* tile : Tiles(page)) {
            if (tile->GetText() == name)
                return tile;
        }
        ADD_FAILURE() << qPrintable(name);
        return nullptr;
    }

    /// Uploads through the page's button and its file dialog.
    void Upload(QWidget* page, const QString& file)
    {
        // The file has to be queued first, as the click opens the file dialog.
        panel.prompts.files << QStringList{file};
        Click(page, "upload");
    }

    /// Answers the next box of the page with that name, or that choice.
    static void Answer(const QString& text)
    {
        // Call this before the action that opens the box: it only arms a handler for when one is
        // shown. The same helper serves a box with a name field and one with a list of folders,
        // filling in whichever it finds.
        WhenShown<MessageBoxBase>([text](MessageBoxBase* box) {
            if (auto* edit = box->findChild<QLineEdit*>())
                edit->setText(text);
            // In a list that is not editable, setCurrentText selects the entry with that text and
            // changes nothing if there is none.
            if (auto* choice = box->findChild<QComboBox*>())
                choice->setCurrentText(text);
            box->yesButton()->click();
        });
    }

    // Emits the tile's own signal, which spares the test from going through a menu.
    static void Choose(ManagerItem* tile, ManagerItem::ActionType action)
    {
        Q_EMIT tile->actionTriggered(action, tile);
    }

    // The service is declared first so that it exists before the panel and outlives it.
    CloudService service;
    Panel panel;
};

} // namespace

TEST_F(CloudSpace, FilesAreUploadedFiledInFoldersRenamedMovedAndDeletedAndGoOnTheTimeline)
{
    QWidget* page = Open();
    ASSERT_TRUE(Shows(page, 0));
    EXPECT_EQ(page->findChild<QLabel*>("quota")->text(), "已用 0B / 5.0GB");
    EXPECT_EQ(service.Requests(kListPath).size(), 1);
    const QJsonObject firstListing = service.Requests(kListPath).value(0).Json();
    // A null parentId stands for the top level; the listing inside a folder carries the folder's
    // id.
    EXPECT_EQ(firstListing, QJsonObject({{"parentId", QJsonValue::Null},
                                         {"page", 1},
                                         {"pageSize", PageCloudSpace::kPageSize},
                                         {"flatten", false},
                                         {"fileInnerType", QJsonValue::Null}}));

    const QString video = MakeVideo("海边.mp4", {.frames = 10});
    const QString picture = MakePicture("封面.png");
    Upload(page, video);
    ASSERT_TRUE(Shows(page, 1));
    Upload(page, picture);
    ASSERT_TRUE(Shows(page, 2));
    EXPECT_EQ(Status(page), "");
    const auto created = service.Requests(kCreateFilePath);
    ASSERT_EQ(created.size(), 2);
    // The created entry names its upload by resourceId, which leads back to the bytes received;
    // they must equal the file's.
    EXPECT_EQ(service.Uploaded(created[0].Json()["resourceId"].toInt()), ReadFile(video));
    // Only the change is checked, since the size of the encoded files is not fixed here.
    EXPECT_NE(page->findChild<QLabel*>("quota")->text(), "已用 0B / 5.0GB");

    Answer("素材");
    Click(page, "newFolder");
    ASSERT_TRUE(Shows(page, 3));
    // The first answer named the new folder; this one picks it as the target of the move.
    Answer("素材");
    Choose(Tile(page, "封面.png"), ManagerItem::Move);
    // Three entries become two: the folder and the video remain at this level.
    ASSERT_TRUE(WaitUntil([&] { return Names(page).size() == 2 && !Names(page).contains("封面.png"); }));

    Answer("海边日落.mp4");
    Choose(Tile(page, "海边.mp4"), ManagerItem::Rename);
    ASSERT_TRUE(WaitUntil([&] { return Names(page).contains("海边日落.mp4") && !Waits(page); }));

    QTest::mouseClick(Tile(page, "素材"), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return Names(page) == QStringList{"封面.png"} && !Waits(page); }));
    EXPECT_EQ(page->findChild<QLabel*>("location")->text(), "云空间 / 素材");
    EXPECT_GT(service.Requests(kListPath).last().Json()["parentId"].toInt(), 0);
    Click(page, "up");
    ASSERT_TRUE(WaitUntil([&] { return Names(page).size() == 2 && !Waits(page); }));

    ClickAddIcon(Tile(page, "海边日落.mp4"));
    ASSERT_TRUE(WaitUntil([&] { return panel->GetClips().size() == 1; }, 30s));
    EXPECT_EQ(panel->GetClips()[0]->GetType(), ResourceType::Video);

    // Queues the reply to the question that a deletion asks first.
    panel.prompts.buttons << 0;
    Choose(Tile(page, "素材"), ManagerItem::Delete);
    // The folder goes although the picture is still in it.
    ASSERT_TRUE(WaitUntil([&] { return Names(page) == QStringList{"海边日落.mp4"} && !Waits(page); }));
    EXPECT_EQ(Status(page), "");
}

TEST_F(CloudSpace, AFolderOfMoreThanOnePageIsListedWhole)
{
    // Five more than a page, so the second listing is short and no third is needed.
    constexpr int kFolders = PageCloudSpace::kPageSize + 5;
    // The folders are made through the client directly, before the page opens, so none of this
    // causes a listing.
    U7VideoHttpCallAsync* client = U7VideoHttpCallAsync::getInstance();
    QSignalSpy made(client, &U7VideoHttpCallAsync::createCloudFolderFinished);
    for (int number = 1; number <= kFolders; ++number)
        ASSERT_TRUE(client->createCloudFolder("文件夹" + QString::number(number), service.SignIn()));
    // All the requests are sent before the first is waited for; the signal count tells when the
    // last one is done.
    ASSERT_TRUE(WaitUntil([&] { return made.size() == kFolders; }));

    QWidget* page = Open();
    ASSERT_TRUE(Shows(page, kFolders));
    const auto listings = service.Requests(kListPath);
    ASSERT_EQ(listings.size(), 2);
    EXPECT_EQ(listings[1].Json()["page"].toInt(), 2);
    QStringList expected;
    for (int number = 1; number <= kFolders; ++number)
        expected << "文件夹" + QString::number(number);
    QStringList names = Names(page);
    // The test checks that the list is complete, not its order. Both sides are sorted as text, so
    // 文件夹10 comes before 文件夹2 in each.
    names.sort();
    expected.sort();
    EXPECT_EQ(names, expected);
}

namespace {

// The path decides when the fault is set: a listing fault before the page opens, any other just
// before an upload.
struct SpaceTrouble {
    const char* name;
    const char* path;
    Fault fault;
    const char* said;
};

class CloudSpaceTrouble : public CloudSpace, public testing::WithParamInterface<SpaceTrouble> {};

} // namespace

TEST_P(CloudSpaceTrouble, IsSaidInThePageAndEndsTheWait)
{
    const SpaceTrouble& trouble = GetParam();
    // The left side is a QString, so this compares the characters and not the pointers.
    const bool listing = QString(trouble.path) == kListPath;
    if (listing)
        service.Script(trouble.path, trouble.fault);
    QWidget* page = Open();
    if (!listing) {
        ASSERT_TRUE(Shows(page, 0));
        // Set only after the empty listing has come, so that the upload is the step that fails.
        service.Script(trouble.path, trouble.fault);
        Upload(page, MakePicture("封面.png"));
    }
    // The upload's progress is shown in the same label, so a text that begins with 正在上传 is not yet
    // the outcome.
    ASSERT_TRUE(WaitUntil([&] { return !Status(page).isEmpty() && !Status(page).startsWith("正在上传"); }, 20s));
    EXPECT_EQ(Status(page), trouble.said);
    EXPECT_TRUE(WaitUntil([&] { return !Waits(page); }));
    EXPECT_TRUE(Tiles(page).isEmpty());
}

// The last two cases differ in the reply: a bare HTTP error gives the general words, while a
// message from the service is added after them.
INSTANTIATE_TEST_SUITE_P(
    , CloudSpaceTrouble,
    testing::Values(
        SpaceTrouble{"ListingFails", kListPath, {.status = 500}, "服务出错，请稍后重试"},
        SpaceTrouble{"ListingUnreadable", kListPath, {.body = "<html>busy</html>"}, "服务出错，请稍后重试"},
        SpaceTrouble{"UploadRefused", kUploadPath, {.status = 500}, "上传到云空间失败"},
        SpaceTrouble{"EntryRefused", kCreateFilePath, {.code = 500, .msg = "空间已满"}, "上传到云空间失败：空间已满"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CloudSpace, AFolderWhoseListingFailedIsListedAgainWithItsButton)
{
    QWidget* page = Open();
    ASSERT_TRUE(Shows(page, 0));
    EXPECT_FALSE(page->findChild<QPushButton*>("retry")->isVisible());
    Upload(page, MakePicture("一.png"));
    ASSERT_TRUE(Shows(page, 1));

    // The listing after the next upload fails: the page says so, and its button is the way to the files again.
    service.Script(kListPath, {.status = 500});
    // The upload itself goes through and only the listing after it fails, which is why the retry
    // below shows two files.
    Upload(page, MakePicture("二.png"));
    ASSERT_TRUE(WaitUntil([&] { return Status(page) == "服务出错，请稍后重试" && !Waits(page); }, 20s));
    ASSERT_TRUE(page->findChild<QPushButton*>("retry")->isVisible());
    Click(page, "retry");
    ASSERT_TRUE(Shows(page, 2));
    EXPECT_EQ(Status(page), "");
    EXPECT_FALSE(page->findChild<QPushButton*>("retry")->isVisible());
}

TEST_F(CloudSpace, ADeletionThatTheServiceDidNotDoKeepsTheFileAndSaysWhy)
{
    constexpr char kDeletePath[] = "/cloudFile/deleteFile";
    QWidget* page = Open();
    ASSERT_TRUE(Shows(page, 0));
    Upload(page, MakePicture("一.png"));
    ASSERT_TRUE(Shows(page, 1));

    // Serves the first deletion only; the second one below is carried out.
    service.Script(kDeletePath, {.status = 500});
    panel.prompts.buttons << 0;
    Choose(Tile(page, "一.png"), ManagerItem::Delete);
    ASSERT_TRUE(WaitUntil([&] { return !Status(page).isEmpty() && !Waits(page); }, 20s));
    EXPECT_EQ(Status(page), "删除失败：服务出错，请稍后重试");
    // The entry must stay listed, since the service still has the file.
    EXPECT_EQ(Names(page), QStringList{"一.png"});

    // Each deletion asks again, so each needs its own queued reply.
    panel.prompts.buttons << 0;
    Choose(Tile(page, "一.png"), ManagerItem::Delete);
    EXPECT_TRUE(Shows(page, 0));
    EXPECT_EQ(Status(page), "");
    EXPECT_EQ(service.Requests(kDeletePath).size(), 2);
}

TEST_F(CloudSpace, AnExpiredLoginEndsTheWaitAndAsksForALoginAgain)
{
    service.Script(kListPath, {.code = 40302});
    QWidget* page = Open();
    // The page must change to its sign-in part and also stop its spinner, as no listing will come.
    EXPECT_TRUE(WaitUntil([&] { return page->findChild<QWidget*>("signIn")->isVisible() && !Waits(page); }));
    EXPECT_TRUE(panel.prompts.texts.contains("请求失败。登录信息已经超时，请重新登录"));
}

TEST(CloudSpaceSignedOut, AsksForALoginAndAsksTheServiceNothingUntilThen)
{
    CloudService service;
    Panel panel;
    QWidget* page = panel.widget.changeToPage(PageType::Media, PageSubType::Cloud_Media);
    // Time for a request to go out, without which the empty log would prove nothing.
    RunEventsFor(300ms);
    EXPECT_TRUE(page->findChild<QWidget*>("signIn")->isVisible());
    EXPECT_TRUE(service.Requests(kListPath).isEmpty());

    // Logging in while the tab is open is enough: the space appears and one listing is asked for
    // without changing tabs.
    panel.LogIn(service.SignIn());
    EXPECT_TRUE(WaitUntil([&] { return page->findChild<QWidget*>("space")->isVisible(); }));
    EXPECT_TRUE(WaitUntil([&] { return service.Requests(kListPath).size() == 1; }));
}
