#include "editor/CloudMediaNotice.h"
#include "DownloadBounds.h"
#include "clipmodel/CloudMediaManager.h"
#include "clips/U7VideoClip.h"
#include "editor/MainWindow.h"
#include "resources/ItemGrid.h"
#include "resources/ManagerItem.h"
#include "services/U7CloudFontManager.h"
#include "session/U7ProjectManager.h"
#include "shell/PageSubType.h"
#include "shell/PageType.h"
#include "shell/controls/FontListPopup.h"
#include "shell/controls/U7FontComboBox.h"
#include "support/AppEditor.h"
#include "support/AppInput.h"
#include "support/CloudService.h"
#include "support/Media.h"
#include "support/StreamServer.h"
#include "support/Wait.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace test;
using namespace std::chrono_literals;

namespace {

/// How the service fails the cloud media of the draft's clips, and the words that the notice then gives for each.
struct MediumFault {
    const char* name;
    /// Readies the fault, and gives the address of the medium of that name.
    std::function<QString(const CloudService& service, StreamServer& stream, const QString& name)> serve;
    QString reason;
};

/// The cloud downloads' failures as the window hears them: the manager tells each on its download's own thread, and
/// the window takes it in a later turn of its own, as the notice does.
class FailuresHeard {
public:
    FailuresHeard()
    {
        QObject::connect(
            &CloudMediaManager::GetInstance(), &CloudMediaManager::downloadFailed, &m_receiver, [this] { ++m_count; },
            Qt::QueuedConnection);
    }

    int Count() const { return m_count; }
    /// Waits until one more has been heard than before the call.
    [[nodiscard]] bool WaitForNext()
    {
        const int before = m_count;
        return WaitUntil([&] { return m_count > before; }, 30s);
    }

private:
    int m_count = 0;
    QObject m_receiver;
};

QString Scripted(const CloudService& service, const QString& name, const Fault& fault)
{
    const QString path = "/files/" + name;
    const QString address = service.ServeFile(path, MakeVideo("video.mp4"));
    Fault always = fault;
    always.times = Fault::kAlways;
    service.Script(path, always);
    return address;
}

const MediumFault kFaults[] = {
    {"ServerError", [](auto& service, auto&, auto& name) { return Scripted(service, name, {.status = 500}); },
     "下载错误: 服务器出错，请稍后重试（HTTP 500）"},
    {"CutBody", [](auto& service, auto&, auto& name) { return Scripted(service, name, {.cut = true}); },
     "下载错误: 连接在文件传完之前断开"},
    {"CutWhereTheServerClosed",
     [](auto& service, auto&, auto& name) { return Scripted(service, name, {.cut = true, .unannounced = true}); },
     "下载错误: 连接在文件传完之前断开"},
    {"PastItsBound",
     [](auto&, auto& stream, auto& name) {
         return stream.Url(QString("/length/%1/%2").arg(BoundsOf(DownloadKind::CloudMedium).maxBytes + 1).arg(name));
     },
     "下载错误: 文件大于 2048 MB，不会是所要的文件，下载已停止"},
    {"DiskAllButFull",
     [](auto& service, auto&, auto& name) {
         FreeSpace::SetMeter([](const QString&) { return FreeSpace::Reserve() / 2; });
         return Scripted(service, name, {});
     },
     "下载错误: 磁盘空间不足：下载会使剩余空间少于 256 MB，下载已停止"},
};

/// A saved draft of two video clips in the editor's window, each linked to a cloud medium that the service fails, and
/// opened again: the clips ask for their media as the draft opens.
class CloudMediumFails : public testing::TestWithParam<MediumFault> {
protected:
    ~CloudMediumFails() override { FreeSpace::SetMeter({}); }

    void OpenTheDraft()
    {
        U7ProjectManager& drafts = U7ProjectManager::Instance();
        const QString folder = drafts.GetProjectPath();
        for (const QString name : {"first.mp4", "second.mp4"}) {
            auto* video = dynamic_cast<U7VideoClip*>(editor.Add(MakeVideo(name), editor->GetTimeLength()));
            ASSERT_TRUE(video);
            addresses << GetParam().serve(service, stream, name);
            const U7Material cloud(ResourceType::Video, addresses.back(), name, ResourceSubType::Network);
            ASSERT_TRUE(editor->RelinkClipFile(video, cloud));
        }
        ASSERT_TRUE(drafts.SaveProject());
        ASSERT_EQ(drafts.OpenProject(folder, {}), U7Scene::LoadError::None);
    }

    const CloudService service;
    StreamServer stream{0};
    AppEditor editor;
    QStringList addresses;
};

} // namespace

// However the medium fails, the user reads why in one notice over the editor that names every file, not in a box a
// clip, and a clip that asks again at once is not told of again.
TEST_P(CloudMediumFails, TheEditorSaysWhyInOneNoticeThatNamesTheFiles)
{
    OpenTheDraft();
    ASSERT_TRUE(WaitUntil([&] { return !editor.prompts.texts.isEmpty(); }, 30s));
    RunEventsFor(2s);
    ASSERT_EQ(editor.prompts.texts.size(), 1) << editor.prompts.texts.join("\n---\n").toStdString();
    QStringList lines = editor.prompts.texts[0].split('\n');
    ASSERT_EQ(lines.size(), 3) << editor.prompts.texts[0].toStdString();
    EXPECT_EQ(lines.takeFirst(), "以下云端素材未能下载：");
    std::ranges::sort(lines);
    const QString reason = GetParam().reason;
    EXPECT_EQ(lines, QStringList({"first.mp4：" + reason, "second.mp4：" + reason}));

    // Nothing of the failed downloads took the place of a copy.
    for (const QString& address : addresses)
        EXPECT_TRUE(CloudMediaManager::GetInstance().GetLocalFile(address).isEmpty()) << qPrintable(address);
}

INSTANTIATE_TEST_SUITE_P(Roads, CloudMediumFails, testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// A draft closed while the notice gathers its failures takes them along: the user, who left it, reads nothing of its
// clips over the next window; when the same draft is opened again and its medium fails again, the user is told then.
TEST(CloudMediaNotices, ADraftClosedBeforeItsNoticeShowsTakesItAlong)
{
    const CloudService service;
    AppEditor editor;
    FailuresHeard failed;
    auto* video = dynamic_cast<U7VideoClip*>(editor.Add(MakeVideo("first.mp4")));
    ASSERT_TRUE(video);
    const QString address = Scripted(service, "first.mp4", {.status = 500});
    ASSERT_TRUE(
        editor->RelinkClipFile(video, U7Material(ResourceType::Video, address, "first.mp4", ResourceSubType::Network)));
    U7ProjectManager& drafts = U7ProjectManager::Instance();
    const QString folder = drafts.GetProjectPath();
    ASSERT_TRUE(drafts.SaveProject());
    // The clip asks for its medium as the draft opens.
    ASSERT_EQ(drafts.OpenProject(folder, {}), U7Scene::LoadError::None);
    // Heard by the notice, which listened first, then by the test in the same turn of the window: the notice is
    // still gathering. A quick answer may have come while the draft opened.
    ASSERT_TRUE(WaitUntil([&] { return failed.Count() > 0; }, 30s));
    drafts.CloseProject();
    RunEventsFor(std::chrono::milliseconds(CloudMediaNotice::kGatherMs * 3));
    EXPECT_TRUE(editor.prompts.texts.isEmpty()) << editor.prompts.texts.join("\n---\n").toStdString();

    ASSERT_EQ(drafts.OpenProject(folder, {}), U7Scene::LoadError::None);
    ASSERT_TRUE(WaitUntil([&] { return !editor.prompts.texts.isEmpty(); }, 30s));
    EXPECT_EQ(editor.prompts.texts[0],
              "以下云端素材未能下载：\nfirst.mp4：下载错误: 服务器出错，请稍后重试（HTTP 500）");
}

// A download that a clip of a closed draft started, and that fails once the next draft is open, is told over neither:
// the user left the draft it belongs to, and the next one never asked for it.
TEST(CloudMediaNotices, AFailureOfTheClosedDraftsDownloadIsNotToldOverTheNextDraft)
{
    const CloudService service;
    AppEditor editor;
    FailuresHeard failed;
    // A picture, whose clip waits for its copy without holding the draft's open.
    U7TrackClip* picture = editor.Add(MakePicture("first.png"));
    ASSERT_TRUE(picture);
    // Slow enough to fail once the next draft is open.
    const QString address = Scripted(service, "first.png", {.status = 500, .delayMs = 4000});
    ASSERT_TRUE(editor->RelinkClipFile(
        picture, U7Material(ResourceType::Decal, address, "first.png", ResourceSubType::Network)));
    U7ProjectManager& drafts = U7ProjectManager::Instance();
    const QString folder = drafts.GetProjectPath();
    ASSERT_TRUE(drafts.SaveProject());
    ASSERT_EQ(drafts.OpenProject(folder, {}), U7Scene::LoadError::None);
    ASSERT_TRUE(WaitUntil([&] { return !service.Requests("/files/first.png").isEmpty(); }, 30s));
    drafts.CloseProject();
    ASSERT_TRUE(drafts.CreateProject("下一个草稿", "tester"));
    ASSERT_EQ(failed.Count(), 0) << "the failure came before the next draft opened: the test proves nothing";
    ASSERT_TRUE(failed.WaitForNext());
    RunEventsFor(std::chrono::milliseconds(CloudMediaNotice::kGatherMs * 3));
    EXPECT_TRUE(editor.prompts.texts.isEmpty()) << editor.prompts.texts.join("\n---\n").toStdString();
}

// A cloud font's preview that does not come is the font list's to tell, on the font's own row, and no cloud medium of
// the draft: the notice over the editor says nothing of it.
TEST(CloudMediaNotices, AFontPreviewThatFailsIsToldOnItsRowOfTheFontListAlone)
{
    const CloudService service;
    service.Script("/media/1-picture.png", {.status = 500, .times = Fault::kAlways});
    AppEditor editor;
    U7CloudFontManager& fonts = *U7CloudFontManager::GetInstance();
    ASSERT_TRUE(WaitUntil([&] { return fonts.IsCloudFont("云端黑体"); }, 30s));
    U7FontComboBox chooser;
    ASSERT_TRUE(ShowActive(chooser));
    QTest::mouseClick(chooser.findChild<QPushButton*>(), Qt::LeftButton);
    const auto told = [&] {
        const auto* list = chooser.findChild<FontListPopup*>();
        const QList<QLabel*> labels = list ? list->findChildren<QLabel*>() : QList<QLabel*>();
        return std::ranges::any_of(labels, [](const QLabel* label) {
            return label->toolTip() == "字体预览图未能下载：下载错误: 服务器出错，请稍后重试（HTTP 500）";
        });
    };
    EXPECT_TRUE(WaitUntil(told, 30s));
    RunEventsFor(std::chrono::milliseconds(CloudMediaNotice::kGatherMs * 3));
    EXPECT_TRUE(editor.prompts.texts.isEmpty()) << editor.prompts.texts.join("\n---\n").toStdString();
}

namespace {

/// The boxes on show that say a download failed.
QList<QMessageBox*> DownloadFailureBoxes()
{
    QList<QMessageBox*> boxes;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(window);
        if (box && box->isVisible() && box->windowTitle() == "下载失败")
            boxes << box;
    }
    return boxes;
}

} // namespace

// The box that says why a library file the user asked for did not come belongs to the draft it was asked for: closing
// the draft takes it along, and a failure that comes once the draft is closed shows none over the next window.
TEST(LibraryDownloadNotice, GoesWithItsDraft)
{
    const CloudService service;
    AppEditor editor;
    const Prompts boxes;
    auto* grid = editor.window.switchPage(PageType::Media, PageSubType::Stock_Media)->findChild<ItemGrid*>();
    ASSERT_TRUE(grid);
    ASSERT_TRUE(WaitUntil([&] { return grid->Items().size() >= 2; }, 30s));
    const QList<ManagerItem*> tiles = grid->Items();
    const auto fail = [&](ManagerItem* tile, int delayMs) {
        service.Script(QUrl(tile->GetMaterial()->GetOriginalFilePath()).path(),
                       {.status = 500, .delayMs = delayMs, .times = Fault::kAlways});
        QTest::mouseClick(tile, Qt::LeftButton, {}, tile->AddIconRect().center());
    };

    fail(tiles[0], 0);
    ASSERT_TRUE(WaitUntil([] { return !DownloadFailureBoxes().isEmpty(); }, 30s));
    const QString address = tiles[1]->GetMaterial()->GetOriginalFilePath();
    fail(tiles[1], 1500);
    editor.window.close();
    ASSERT_TRUE(WaitUntil([&] { return !editor.window.isVisible(); }));
    EXPECT_TRUE(DownloadFailureBoxes().isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return !service.Requests(QUrl(address).path()).isEmpty(); }, 30s));
    RunEventsFor(3s);
    EXPECT_TRUE(DownloadFailureBoxes().isEmpty());
}
