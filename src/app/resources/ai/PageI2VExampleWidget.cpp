/*
 * Shows a gallery of example videos and lets the user generate a video from an example's pictures
 * and prompt, or from replacements for them. A load has three stages: PrepareLoad sends the
 * request, LoadContent waits for the answer, and onContentLoaded builds the tiles; they share
 * answer, requested and closing under loadMutex. Choosing a tile fetches its input pictures and
 * then reveals the input row. onProcess reuses the ids of pictures that are still the example's,
 * uploads the others and submits through the result widget. The counter choices makes picture
 * downloads of an earlier selection lapse.
 */
#include "resources/ai/PageI2VExampleWidget.h"

#include "PlatformOpen.h"

#include "clipmodel/CloudMediaManager.h"
#include "foundation/U7FileUtility.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "resources/ItemGrid.h"
#include "resources/ManagerAiItem.h"
#include "resources/ai/GenerationResultWidget.h"
#include "shell/U7FileTimeUtil.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/ImagePreviewItem.h"
#include "shell/controls/ProcessButtonWidget.h"
#include "shell/controls/U7ProcessPushButton.h"

#include "api/doors/CatalogueDoor.h"

#include <QBoxLayout>
#include <QDebug>
#include <QImageReader>
#include <QMouseEvent>
#include <QTextEdit>

namespace {

constexpr QSize kTileSize{160, 280};
constexpr QSize kFrameSize{90, 120};
constexpr int kPageSize = 99;
// Stands for the last picture's id when there is none. onProcess also compares with it to see
// whether that id is still open.
constexpr char kNoImage[] = "NoImage";
/// Longer than the client's own time-out, which answers in its place.
constexpr auto kAnswerWait = std::chrono::seconds(40);

U7Material NetworkMaterial(ResourceType type, const QString& address)
{
    return {type, address, U7FileUtility::GetFileNameFromUrl(address), ResourceSubType::Network,
            U7Material::kNoResourceId};
}

} // namespace

PageI2VExampleWidget::PageI2VExampleWidget(QWidget* parent) : PageLoadingBase(parent)
{
    SetProcessButtonWidget(tr("开始生成"));
    // The row is built here but stays hidden, with the process button, until an example and its
    // pictures are ready.
    InsertExtraWidget(CreateExampleInputWidget());
    inputWidget->hide();
    SetProcessButtonVisible(false);

    connect(ProcessButton(), &QPushButton::clicked, this, &PageI2VExampleWidget::onProcess);
    // Both the grid's content and its viewport are watched, so that a press on empty space clears
    // the selection whether or not the content reaches that far.
    Grid().widget()->installEventFilter(this);
    Grid().viewport()->installEventFilter(this);
    // A gallery left empty for want of an account fills once there is one.
    connect(U7VideoApp::GetU7VideoApp(), &U7VideoApp::loginSuccess, this, [this](const QString& name) {
        // The test of requested keeps a login during a running load from starting a second one.
        if (!name.isEmpty() && examples.isEmpty() && !requested)
            Reload();
    });
}

// Ends a waiting loader before the members it uses are destroyed. Without closing, the wait could
// hold the destructor for up to the full 40 seconds.
PageI2VExampleWidget::~PageI2VExampleWidget()
{
    {
        // Set under the lock, so that the loader cannot test the flag, miss the change and then go
        // to sleep after the notification.
        const std::scoped_lock lock(loadMutex);
        closing = true;
    }
    loadCondition.notify_all();
    WaitForLoader();
}

QWidget* PageI2VExampleWidget::CreateExampleInputWidget()
{
    inputWidget = new QWidget(this);
    inputWidget->setObjectName("mInputWidget");
    // The 120 pixels of a preview plus the margins of 6 above and below.
    inputWidget->setFixedHeight(132);
    inputWidget->setAttribute(Qt::WA_StyledBackground);
    Theme::SetStyle(inputWidget, "#mInputWidget { background-color: @well; border: none; border-radius: 6px;}");
    auto* row = new QHBoxLayout(inputWidget);
    row->setSpacing(15);
    row->setContentsMargins(16, 6, 16, 6);
    firstPreview = new ImagePreviewItem2(inputWidget);
    firstPreview->setObjectName("firstPreview");
    secondPreview = new ImagePreviewItem2(inputWidget);
    secondPreview->setObjectName("secondPreview");
    for (ImagePreviewItem2* preview : {firstPreview, secondPreview}) {
        preview->setFixedSize(kFrameSize);
        row->addWidget(preview);
    }
    promptEdit = new QTextEdit(inputWidget);
    promptEdit->setObjectName("promptEdit");
    promptEdit->setPlaceholderText(tr("请输入提示词"));
    // Pasted text loses its formatting, as the prompt is sent as plain text.
    promptEdit->setAcceptRichText(false);
    Theme::SetStyle(promptEdit, "QTextEdit { background-color: transparent; border: none; border-radius: 8px;"
                                " color: @text; font-size: 12px; padding: 2px;}");
    QPalette palette = promptEdit->palette();
    // White at 153 of 255, which is 60 percent opaque.
    palette.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 153));
    promptEdit->setPalette(palette);
    row->addWidget(promptEdit, 1);
    return inputWidget;
}

// Sends the request for the examples, provided there is a token. It uses GetUserToken and not the
// variant that tries a login, so merely opening the gallery does not ask for an account.
void PageI2VExampleWidget::PrepareLoad()
{
    const QString token = U7VideoApp::GetU7VideoApp()->GetUserToken();
    const bool asked = !token.isEmpty() && U7VideoApp::GetU7VideoApp()->Catalogues().Examples(
                                               "TextToVideo", 1, kPageSize, token, this,
                                               [this](const cloud::AsyncAnswer<std::vector<I2VExampleInfo>>& answer) {
                                                   onGetI2VExampleFinished(answer.code, answer.message, answer.record);
                                               });
    const std::scoped_lock lock(loadMutex);
    // Drops an answer left from an earlier load, which would otherwise end the new wait at once.
    answer.reset();
    requested = asked;
}

// Blocks until the answer arrives, the page closes or the time runs out. If nothing was requested
// it returns at once, and onContentLoaded then shows the hint to log in.
void PageI2VExampleWidget::LoadContent()
{
    std::unique_lock lock(loadMutex);
    if (requested)
        loadCondition.wait_for(lock, kAnswerWait, [this] { return answer.has_value() || closing; });
}

void PageI2VExampleWidget::onGetI2VExampleFinished(int code, const QString& message,
                                                   const std::vector<I2VExampleInfo>& list)
{
    {
        const std::scoped_lock lock(loadMutex);
        // Only the request of a load that is still waiting is answered here.
        if (!requested || answer)
            return;
        // Stored under the lock and announced after it is released, so the woken loader need not
        // wait for the mutex again.
        answer = ListAnswer{code, message, list};
    }
    loadCondition.notify_all();
}

void PageI2VExampleWidget::onContentLoaded()
{
    PageLoadingBase::onContentLoaded();
    std::optional<ListAnswer> received;
    bool asked = false;
    {
        const std::scoped_lock lock(loadMutex);
        // Takes both values and resets them in one step. From here on a late answer is dropped by
        // onGetI2VExampleFinished, and a login may trigger a reload.
        received = std::exchange(answer, std::nullopt);
        asked = std::exchange(requested, false);
    }
    if (!asked) {
        Grid().SetPlaceholder(tr("登录后即可查看商品示例"));
        return;
    }
    // No answer at all means that the wait ended without one; it is shown as an unresponsive
    // service, as is an error that comes without a text.
    if (!received || received->code != 0) {
        const QString reason = received && !received->message.isEmpty() ? received->message : tr("服务无响应");
        Grid().SetPlaceholder(tr("示例加载错误: %1").arg(reason));
        return;
    }
    if (received->examples.empty()) {
        Grid().SetPlaceholder(tr("没有加载任何示例"));
        return;
    }
    for (const I2VExampleInfo& example : received->examples) {
        const QString id = QString::number(example.id);
        // An id that comes twice keeps its first example.
        if (examples.contains(id))
            continue;
        const U7Material material = NetworkMaterial(ResourceType::Video, example.demoMediaUrl);
        auto* tile = new ManagerAiItem(&material, QImage(), {}, example.demoMediaUrl, kTileSize, true, Grid().widget());
        tile->editText(example.exampleName);
        // The id ties the tile to its entry in examples and exampleItems; onItemClicked reads it
        // back.
        tile->generateCode = id;
        connect(tile, &ManagerAiItem::itemClicked, this, &PageI2VExampleWidget::onItemClicked);
        Grid().Add(tile);
        examples.insert(id, example);
        exampleItems.insert(id, tile);

        // Covers arrive later, one by one. An example without a usable address keeps its tile,
        // without a picture.
        const QUrl cover = QUrl::fromUserInput(example.demoCoverUrl);
        if (!cover.isValid() || example.demoCoverUrl.isEmpty())
            continue;
        coverNetwork.Picture(cover, this, [this, id](const QImage& picture) { ShowCover(id, picture); });
    }
}

// Puts a downloaded cover on its tile. It is looked up by id, and the tile may be gone by the time
// the picture arrives.
void PageI2VExampleWidget::ShowCover(const QString& id, const QImage& cover)
{
    if (cover.isNull())
        return;
    const QPointer<ManagerAiItem> tile = exampleItems.value(id);
    if (!tile)
        return;
    // Kept at the tile's size: a gallery holds up to a page of them.
    tile->SetPicture(
        cover.scaled(tile->size() * tile->devicePixelRatioF(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    tile->update();
}

bool PageI2VExampleWidget::eventFilter(QObject* watched, QEvent* event)
{
    // The press clears the selection but is not consumed: the base class still gets the event.
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        onDeselectExample();
    return PageLoadingBase::eventFilter(watched, event);
}

void PageI2VExampleWidget::onItemClicked(ManagerAiItem* item)
{
    const QString id = item->getGenerateCode();
    if (!examples.contains(id))
        return;
    const I2VExampleInfo example = examples.value(id);
    Grid().Select(item);
    // The pictures may have to come first, and the user may choose again meanwhile: the later choice holds.
    const int choice = ++choices;
    // Until this example's pictures are in, the row shows nothing of the earlier one's: a picture put in there
    // meanwhile would be replaced by the late cover, or sent with this example's ratio.
    inputWidget->hide();
    SetProcessButtonVisible(false);
    // Counts the pictures still awaited, shared by both calls below. With a single input the
    // second call has nothing to fetch and lowers it to 1 at once; the first picture's arrival
    // makes it 0 and reveals the row.
    const auto covers = std::make_shared<int>(2);
    const auto shown = [this, choice, covers, prompt = example.examplePrompt] {
        if (choice != choices || --*covers > 0)
            return;
        promptEdit->setPlainText(prompt);
        inputWidget->show();
        SetProcessButtonVisible(true);
    };
    ShowInput(firstPreview, example.inputs.empty() ? QString() : example.inputs[0].coverUrl, choice, shown);
    // A second picture is shown for exactly two inputs; onProcess applies the same rule when it
    // reuses ids.
    ShowInput(secondPreview, example.inputs.size() == 2 ? example.inputs[1].coverUrl : QString(), choice, shown);
}

// Fills one preview and calls then when it is settled, which happens at once if there is no
// picture to fetch. A download that ends after another choice neither touches the preview nor
// calls then.
void PageI2VExampleWidget::ShowInput(ImagePreviewItem2* preview, const QString& coverUrl, int choice,
                                     const std::function<void()>& then)
{
    if (coverUrl.isEmpty()) {
        // Emptied as well as hidden, because onProcess reads the file from the preview even when
        // it is not visible.
        preview->SetImageFile({});
        preview->hide();
        then();
        return;
    }
    const U7Material material = NetworkMaterial(ResourceType::Decal, coverUrl);
    CloudMediaManager::GetInstance().FetchLocalFile(&material, this,
                                                    [this, preview, choice, then](const QString& path) {
                                                        if (choice != choices)
                                                            return;
                                                        preview->SetImageFile(path);
                                                        preview->show();
                                                        then();
                                                    });
}

void PageI2VExampleWidget::onDeselectExample()
{
    // Makes downloads that are still under way lapse, so they cannot bring the row back after the
    // selection is gone.
    ++choices;
    Grid().Select(nullptr);
    inputWidget->hide();
    SetProcessButtonVisible(false);
}

// Gives the example whose tile is selected, or nothing. Tiles that no longer exist are passed
// over.
std::optional<I2VExampleInfo> PageI2VExampleWidget::SelectedExample() const
{
    for (auto it = exampleItems.cbegin(); it != exampleItems.cend(); ++it) {
        if (it.value() && it.value()->getSelectedStatus())
            return examples.value(it.key());
    }
    return std::nullopt;
}

void PageI2VExampleWidget::onProcess()
{
    // Prompt and first picture are checked before the login, so the user is not asked for an
    // account over an incomplete form.
    if (!AcceptProcessClick())
        return;
    const QString prompt = promptEdit->toPlainText().trimmed();
    if (prompt.isEmpty()) {
        Prompts::Information(this, tr("提示"), tr("请给出视频的提示词"));
        return;
    }
    const QString first = firstPreview->ImageFile();
    if (first.isEmpty()) {
        Prompts::Information(this, tr("提示"), tr("请上传视频的首帧图片"));
        return;
    }
    // The opened file is a temporary that lives to the end of this statement, so the size has to
    // be read within it. It is taken from the image without decoding the whole picture where the
    // format allows.
    const QSize size = QImageReader(platform::OpenForReading(first).get()).size();
    qDebug() << "Image resolution:" << size.width() << "x" << size.height();
    // 1920x1080 gives 16:9 and 1080x1920 gives 9:16; a square picture, or one whose size cannot be
    // read, also gives 9:16. An example's own ratio replaces this below.
    QString ratio = size.width() > size.height() ? "16:9" : "9:16";
    U7VideoApp* app = U7VideoApp::GetU7VideoApp();
    const QString token = app->GetUserTokenWithTryLogin(nullptr);
    if (token.isEmpty())
        return;

    // The example's own pictures are on the service already; only pictures of the user's own are uploaded.
    QString startId;
    QString endId = kNoImage;
    const QString second = secondPreview->ImageFile();
    if (const std::optional<I2VExampleInfo> example = SelectedExample()) {
        if (!example->exampleRatio.isEmpty())
            ratio = example->exampleRatio;
        CloudMediaManager& cache = CloudMediaManager::GetInstance();
        const std::vector<I2VInputImageInfo>& inputs = example->inputs;
        // A preview that still shows the cached file of the example's cover has not been changed,
        // so the known id is used. A replaced picture has another path, and startId stays empty,
        // which later means that it must be uploaded.
        if (!inputs.empty() && cache.GetLocalFile(inputs[0].coverUrl) == first)
            startId = QString::number(inputs[0].mediaId);
        if (inputs.size() == 2 && !second.isEmpty() && cache.GetLocalFile(inputs[1].coverUrl) == second)
            endId = QString::number(inputs[1].mediaId);
    }
    // Each picture of the user's own goes up, the first and then the last; the first that fails ends it.
    struct Uploads {
        QString startId;
        QString endId;
        QString failed;
    };
    // True only for a last picture that is there and has no id yet. If the user replaced just the
    // second of two, startId is known, endId is still the placeholder, and this one file is
    // uploaded.
    const bool uploadEnd = endId == kNoImage && !second.isEmpty();
    // The job works on copies and touches neither the page nor its widgets; the second function
    // receives its result and does the rest.
    m_uploads.Run(
        [first, second, known = Uploads{startId, endId, {}}, uploadEnd] {
            Uploads uploads = known;
            const auto upload = [&](const QString& path, QString& id) {
                const int resourceId = U7FileTimeUtil::uploadFile(path);
                // An id of zero or below counts as failure. The path is kept for the message, and
                // the id stays as it was.
                if (resourceId <= 0)
                    uploads.failed = path;
                else
                    id = QString::number(resourceId);
                return resourceId > 0;
            };
            if (uploads.startId.isEmpty() && !upload(first, uploads.startId))
                return uploads;
            if (uploadEnd)
                upload(second, uploads.endId);
            return uploads;
        },
        [this, token, prompt, ratio](const Uploads& uploads) {
            if (!uploads.failed.isEmpty()) {
                Prompts::Warning(this, tr("参考图上传失败"), tr("图片上传失败：%1").arg(uploads.failed));
                return;
            }
            // Sent only once the uploads have succeeded, so after a failure the user stays with
            // the form and can try again.
            Q_EMIT switchToResult();
            if (!m_results)
                return;
            // By now startId holds a number, known or freshly uploaded, and endId holds a number
            // or the placeholder for no picture.
            m_results->Submit([token, prompt, ratio, uploads] {
                U7VideoApp::GetU7VideoApp()->TextToVideoSubmitGenerate(token, 1, prompt, "TextToVideo", "Fast", "5",
                                                                       uploads.startId, uploads.endId, ratio, "480p",
                                                                       "realist", {}, {});
            });
        });
}

// Must be called before the first submission: without a result widget onProcess uploads and
// switches the page, but submits nothing.
void PageI2VExampleWidget::SubmitThrough(GenerationResultWidget* results)
{
    m_results = results;
}
