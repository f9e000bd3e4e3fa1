/*
 * Lets the user choose a presenter, a text and a voice, uploads what is local and submits the job,
 * in a form of two steps beside a page of results. The presenter is either a preset or the user's
 * own video, and choosing one undoes the other: m_ownVideo is empty or m_preset.id is -1. The
 * process button first moves from step 0 to step 1 and then calls Submit, which checks the input,
 * asks for the login, has Upload send the files from a worker behind a modal box, and emits
 * switchToResult. PageDigitalHumanSub answers that signal by showing its second sub-page.
 */
#include "resources/ai/PageDigitalHumanSub.h"

#include "api/CloudRecords.h"
#include "api/FileClient.h"
#include "api/PictureDownloads.h"
#include "clipmodel/U7Material.h"
#include "kit/FlowLayout.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "resources/ManagerAiItem.h"
#include "resources/ai/DigitalHumanResultWidget.h"
#include "resources/ai/TextService.h"
#include "resources/ai/TextWriterDialogs.h"
#include "shell/U7FileTimeUtil.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/ClickableWidget.h"
#include "shell/controls/ImagePreviewItem.h"
#include "shell/controls/ProgressDialog.h"
#include "shell/controls/PromptTextEdit.h"
#include "shell/controls/U7CheckBox.h"
#include "shell/controls/U7FixedPushButton.h"
#include "shell/controls/U7ProcessPushButton.h"
#include "shell/controls/VoiceListWidget.h"

#include <QApplication>
#include <QDebug>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <memory>

namespace {

// A tile is its picture and its name, one above the other: 94 for the picture and 17 for the label
// that MakeName places at y 94 make the height of 111. Change them together.
constexpr QSize kTileSize{72, 111};
constexpr QRect kTilePicture{0, 0, 72, 94};
constexpr int kResourceCheckGapMs = 100;
const char kButtonArea[] = "ClickableWidget { background: @button; border-radius: 4px; }";
const char kButtonAreaHovered[] = "ClickableWidget { background: @groove; border-radius: 4px; }";
const char kNameStyle[] = "color: @text; font-size: 12px; background: transparent;";

QLabel* MakeName(QWidget* tile, Qt::Alignment alignment)
{
    auto* name = new QLabel(tile);
    name->setObjectName("addCharLabel");
    name->setGeometry(0, 94, 72, 17);
    name->setAlignment(alignment);
    Theme::SetStyle(name, kNameStyle);
    return name;
}

/// A video's file name under its tile, told whole in the tooltip; a name too long loses its middle. A preset's label
/// leaves out the extension, which every presenter shares, so that the room goes to where names differ, often their
/// end; the user's own video is named as its file is.
void SetName(QLabel* label, const QString& name, bool withExtension = false)
{
    // The style sheet sets the font, and it is applied only when the label is polished. Measured
    // earlier, the name would be shortened to fit another font. The label also needs its width by
    // now, which MakeName gives it.
    label->ensurePolished();
    // "anna.v2.mp4" is shown as "anna.v2", since only the last extension goes. A name such as
    // ".mp4" has nothing before its dot, so it is shown whole rather than as an empty label.
    const QString base = QFileInfo(name).completeBaseName();
    const QString shown = withExtension || base.isEmpty() ? name : base;
    label->setText(label->fontMetrics().elidedText(shown, Qt::ElideMiddle, label->width()));
    label->setToolTip(name);
}

QWidget* MakeTile(QWidget* parent, const char* name)
{
    auto* tile = new QWidget(parent);
    tile->setObjectName(name);
    tile->setFixedSize(kTileSize);
    tile->setAttribute(Qt::WA_TranslucentBackground);
    return tile;
}

// Makes an area placed by hand whose background changes while the pointer is over it. The area is
// also the context of both connections, so they end with it and never run on a deleted widget.
ClickableWidget* MakeButtonArea(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* area = new ClickableWidget(parent, true);
    area->setObjectName(name);
    area->setAttribute(Qt::WA_StyledBackground);
    area->setGeometry(geometry);
    area->setCursor(Qt::PointingHandCursor);
    Theme::SetStyle(area, kButtonArea);
    QObject::connect(area, &ClickableWidget::hoverEnter, area, [area] { Theme::SetStyle(area, kButtonAreaHovered); });
    QObject::connect(area, &ClickableWidget::hoverLeave, area, [area] { Theme::SetStyle(area, kButtonArea); });
    return area;
}

/// Whether the service holds the whole file of an upload. Asked again while no answer comes, a bounded number of
/// times. Runs on the page's worker, behind the upload's box, so the window goes on meanwhile.
bool ResourceArrived(int resourceId, qint64 size)
{
    ResourceCheckInfo check;
    for (int attempt = 0; attempt < DigitalManPropertySub::kResourceChecks && !check.reply.answered; ++attempt) {
        // The pause lies between attempts, not before the first: an answer at once costs no wait,
        // and one that comes on the third attempt costs two pauses, 200 ms.
        if (attempt > 0)
            QThread::msleep(kResourceCheckGapMs);
        check = U7VideoApp::GetU7VideoApp()->Files().CheckResource(resourceId);
    }
    if (!check.hasEnvelope) {
        qDebug() << "JSON object is missing expected keys.";
        return false;
    }
    if (!check.hasFacts) {
        qDebug() << "Data object is missing expected keys.";
        return false;
    }
    // A negative size skips the comparison and asks only whether the resource exists. The cover is
    // checked so, because it is uploaded from an image in memory and has no file to measure. A
    // size of 0 is still compared.
    if (!check.exist || (size >= 0 && check.contentLength != size)) {
        qDebug() << "Exist is false or contentLength does not match the file size.";
        return false;
    }
    return true;
}

} // namespace

DigitalManPropertySub::DigitalManPropertySub(QWidget* parent)
    : PropertyContentWidgetBase(PropertyPageId::AI_DigitalHuman, parent)
{
    // A vector of a custom type has to be registered before a queued connection can carry it as a
    // signal's argument.
    qRegisterMetaType<std::vector<ItemInfo>>();
    // Everything below depends on this line: it fills m_form, whose speech page is handed to the
    // writer, and ShowStep needs the two process buttons.
    SetupUI(SetupContentUI(), tr("下一步"), tr("上一步"));
    m_writer = new TextWriterDialogs(textservice::kDocumentPath, m_form.speechPage);
    // QT_TR_NOOP only marks the texts for translation, so the writer receives them in the source
    // language.
    m_writer->SetPromptTexts(QT_TR_NOOP("智能文案"),
                             QT_TR_NOOP("请描述你想生成什么样的文案,例如：写一篇鼓舞人心的演讲稿"));
    connect(m_writer, &TextWriterDialogs::promptSent, this, &DigitalManPropertySub::onWordsBtnClicked);
    connect(m_writer, &TextWriterDialogs::resultSent, this, &DigitalManPropertySub::onWordsResultBtnClicked);
    ShowStep(0);
    connect(ProcessButton(), &QPushButton::clicked, this, &DigitalManPropertySub::onFaceTransplantButton);
    connect(SecondProcessButton(), &QPushButton::clicked, this, &DigitalManPropertySub::onGoBack);
    connect(m_form.text, &PromptTextEdit::btnClicked, this, &DigitalManPropertySub::showWordsGenDialogWidget);
    connect(m_form.loadMore, &QPushButton::clicked, this, &DigitalManPropertySub::LoadPresets);
    connect(this, &DigitalManPropertySub::loadPresetsFinished, this, &DigitalManPropertySub::onLoadPresetsFinished);
    connect(m_form.addVideo, &ClickableWidget::clicked, this, &DigitalManPropertySub::onAddVideo);
    connect(m_form.faceCheck, &QCheckBox::toggled, this, &DigitalManPropertySub::toggleFaceReplacementCheckbox);
    connect(m_form.addFaceArea, &ClickableWidget::clicked, this, &DigitalManPropertySub::onAddFaceImage);
    connect(m_form.addFace, &QPushButton::clicked, this, &DigitalManPropertySub::onAddFaceImage);
    connect(m_form.faceTile, &PreviewTile::imageChanged, this, [this](const QString& path) {
        // The tile tells of every change of its picture, and an empty path means that the picture
        // is gone. The stored path follows, so Submit then sends no face, and the add area comes
        // back in the tile's place.
        m_facePath = path;
        if (path.isEmpty()) {
            m_form.addFaceArea->show();
            m_form.faceTile->hide();
        }
    });
}

DigitalManPropertySub::~DigitalManPropertySub() = default;

// Builds the presenter page and the speech page and adds them in that order, which gives them the
// indices 0 and 1 that ShowStep and the process button go by. It runs before SetupUI, so it must
// not use the process buttons.
QWidget* DigitalManPropertySub::SetupContentUI()
{
    auto* stack = new QStackedWidget;
    m_form.stack = stack;
    Theme::SetStyle(stack, "QStackedWidget { background: @panel; border-radius: 10px; }");

    auto* presenter = new QWidget(stack);
    presenter->setObjectName("basePage");
    auto* column = new QVBoxLayout(presenter);
    auto* tileArea = new QWidget(presenter);
    m_form.tiles = new FlowLayout(tileArea);
    m_form.tiles->setContentsMargins({});
    m_form.tiles->setHorizontalSpacing(10);
    m_form.tiles->setVerticalSpacing(10);
    QWidget* custom = MakeTile(tileArea, "customizeChar");
    m_form.addVideo = MakeButtonArea(custom, "addCharBtn", kTilePicture);
    auto* addIcon = new QLabel(m_form.addVideo);
    addIcon->setObjectName("addCharIcon");
    // Centred in the 72 by 94 picture: (72 - 20) / 2 is 26 and (94 - 20) / 2 is 37.
    addIcon->setGeometry(26, 37, 20, 20);
    addIcon->setPixmap(
        QPixmap(":/icon/resources/icon/AddChar_Big.png").scaled(20, 20, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_form.customLabel = MakeName(custom, Qt::AlignCenter);
    // The tile for adding a video goes in first and keeps index 0; onAddVideo relies on that when
    // it inserts at 1.
    m_form.tiles->addWidget(custom);
    column->addWidget(tileArea);

    auto* moreRow = new QHBoxLayout;
    moreRow->addStretch(1);
    m_form.loadMore = new U7FixedPushButton(presenter);
    m_form.loadMore->setObjectName("pushButton_loadMore");
    m_form.loadMore->setIcon(QIcon(":/icon/resources/icon/LoadMore.png"));
    m_form.loadMore->setIconSize({14, 14});
    m_form.loadMore->setCursor(Qt::PointingHandCursor);
    Theme::SetStyle(m_form.loadMore, "QPushButton { background: transparent; border: none; color: @text; "
                                     "font-size: 12px; }");
    moreRow->addWidget(m_form.loadMore);
    moreRow->addStretch(1);
    column->addLayout(moreRow);

    auto* faceRow = new QHBoxLayout;
    m_form.faceCheck = new U7CheckBox(presenter);
    m_form.faceCheck->setObjectName("faceReplacementCB");
    m_form.faceCheck->setChecked(false);
    faceRow->addWidget(m_form.faceCheck);
    m_form.faceLabel = new QLabel(presenter);
    Theme::SetStyle(m_form.faceLabel, "color: @text;");
    faceRow->addWidget(m_form.faceLabel);
    faceRow->addStretch(1);
    column->addLayout(faceRow);

    m_form.faceArea = new QWidget(presenter);
    m_form.faceArea->setFixedSize(72, 72);
    m_form.faceTile = new ImagePreviewItem2(m_form.faceArea);
    m_form.faceTile->setObjectName("faceImageItem");
    m_form.faceTile->setGeometry(0, 0, 72, 72);
    m_form.faceTile->SetBorderRadius(4);
    m_form.faceTile->hide();
    // The add area and the face tile cover the same 72 by 72 square, so one is hidden whenever the
    // other is shown.
    m_form.addFaceArea = MakeButtonArea(m_form.faceArea, "faceImageAddWidget", {0, 0, 72, 72});
    m_form.addFace = new U7FixedPushButton(m_form.addFaceArea);
    m_form.addFace->setObjectName("pushButton_add");
    const QPixmap faceIcon(":/icon/resources/icon/AddFaceImage.png");
    m_form.addFace->setIcon(faceIcon);
    m_form.addFace->setIconSize(faceIcon.size());
    m_form.addFace->setGeometry((72 - faceIcon.width()) / 2, (72 - faceIcon.height()) / 2, faceIcon.width(),
                                faceIcon.height());
    Theme::SetStyle(m_form.addFace, "QPushButton { background: transparent; border: none; }");
    m_form.faceArea->hide();
    column->addWidget(m_form.faceArea);
    column->addStretch(1);
    stack->addWidget(presenter);

    m_form.speechPage = new QWidget(stack);
    m_form.speechPage->setObjectName("advancedPage");
    auto* speech = new QVBoxLayout(m_form.speechPage);
    m_form.textTitle = new QLabel(m_form.speechPage);
    Theme::SetStyle(m_form.textTitle, "color: @softText; font-size: 12px;");
    speech->addWidget(m_form.textTitle);
    m_form.text = new PromptTextEdit(m_form.speechPage);
    m_form.text->setFixedHeight(120);
    m_form.text->setBtnIcon(QIcon(":/icon/resources/icon/lygen3x.png"));
    speech->addWidget(m_form.text);
    m_form.voices = new VoiceListWidget(m_form.speechPage);
    m_form.voices->setObjectName("voiceListWidget");
    m_form.voices->setAttribute(Qt::WA_TranslucentBackground);
    speech->addWidget(m_form.voices);
    speech->addStretch(1);
    stack->addWidget(m_form.speechPage);

    retranslateUi();
    return stack;
}

void DigitalManPropertySub::retranslateUi()
{
    if (!m_form.stack)
        return;
    m_form.customLabel->setText(tr("自定义人物"));
    m_form.loadMore->setText(tr("加载更多"));
    m_form.faceLabel->setText(tr("替换人脸"));
    m_form.textTitle->setText(tr("编辑文本"));
    m_form.text->setPlaceholderText(tr("请直接输入要朗读的文本或者使用智能文案生成"));
    m_form.text->setBtnText(tr("智能文案"));
    // The button's text depends on the step, so a change of language has to pick it as ShowStep
    // does.
    if (ProcessButton())
        ProcessButton()->setText(m_form.stack->currentIndex() == 1 ? tr("Start Generate") : tr("下一步"));
    if (SecondProcessButton())
        SecondProcessButton()->setText(tr("上一步"));
    // The first call comes from SetupContentUI, before the constructor has made the writer.
    if (m_writer)
        m_writer->retranslateUi();
    m_form.voices->retranslateUi();
}

// Goes back to the first step without an own video. Unticking the box hides the face area through
// its toggled signal. The chosen preset, the text and the voice are not touched here.
void DigitalManPropertySub::ResetUI()
{
    m_ownVideo.clear();
    ShowStep(0);
    m_form.faceCheck->setChecked(false);
    m_form.faceTile->hide();
}

void DigitalManPropertySub::ShowStep(int step)
{
    m_form.stack->setCurrentIndex(step);
    ProcessButton()->setText(step == 1 ? tr("Start Generate") : tr("下一步"));
    SecondProcessButton()->setVisible(step == 1);
}

bool DigitalManPropertySub::event(QEvent* event)
{
    if (event->type() == PageAIWidgetBase::kTabPressed) {
        qDebug() << "SubPage received button click event!";
        return true;
    }
    return PropertyContentWidgetBase::event(event);
}

// Presets are asked for when the page is shown and has none, not when it is built. Once some have
// come, showing the page again asks for nothing.
void DigitalManPropertySub::showEvent(QShowEvent* event)
{
    if (m_presetTiles.isEmpty())
        LoadPresets();
    PropertyContentWidgetBase::showEvent(event);
}

void DigitalManPropertySub::LoadPresets()
{
    // A second load started now would be given the same count as the running one and bring the
    // same presets twice.
    if (m_presetLoads.Busy())
        return;
    // Counted here and copied into the worker, which must not read the page's list from its own
    // thread. Only presets count, not the user's videos: with 10 presets shown the manager is
    // given 10, however many videos were added.
    const int shown = static_cast<int>(m_presetTiles.size());
    m_presetLoads.Run(
        [shown] {
            std::pair<std::vector<ItemInfo>, bool> found;
            found.second = DigitalHumanPresetManager::GetInstance()->GetDigitalHumanSync(shown, found.first);
            return found;
        },
        [this](const std::pair<std::vector<ItemInfo>, bool>& found) {
            // The worker's result arrives as a pair: the presets, and the manager's return value,
            // which becomes noMore and hides the button.
            Q_EMIT loadPresetsFinished(found.first, found.second);
        });
}

void DigitalManPropertySub::onLoadPresetsFinished(const std::vector<ItemInfo>& items, bool noMore)
{
    // A failed first page hides the button; the page asks again when it is next shown, and that answer shows it.
    m_form.loadMore->setVisible(!noMore);
    for (const ItemInfo& info : items)
        createDigitalHumanPreset(info);
}

void DigitalManPropertySub::createDigitalHumanPreset(const ItemInfo& info)
{
    QWidget* tile = MakeTile(m_form.tiles->parentWidget(), "charVideo");
    const U7Material video(ResourceType::Video, info.videoUrl, info.fileName, ResourceSubType::Network,
                           U7Material::kNoResourceId);
    // Its name is the label below it, not a caption of its own.
    auto* item = new ManagerAiItem(&video, QImage(), {}, info.videoUrl, kTilePicture.size(), true, tile);
    item->SetCanAddToTimeline(false);
    item->setGeometry(kTilePicture);
    SetName(MakeName(tile, Qt::AlignLeft | Qt::AlignHCenter), info.fileName);
    m_form.tiles->addWidget(tile);
    // The length of this list is also the position from which LoadPresets goes on, so each preset
    // tile has to be entered exactly once.
    m_presetTiles << item;

    // The cover comes when it comes: a page of presets must not wait for ten pictures.
    if (const QUrl cover = QUrl::fromUserInput(info.coverUrl); cover.isValid() && !info.coverUrl.isEmpty()) {
        if (!m_covers)
            m_covers = new PictureDownloads(this);
        m_covers->Picture(cover, item, [item](const QImage& picture) {
            // A cover that fails leaves the tile without a picture, still named and selectable.
            // One that comes is fitted into 144 by 188, twice the tile's picture: 1000 by 2000
            // becomes 94 by 188.
            if (!picture.isNull())
                item->SetPicture(
                    picture.scaled(kTilePicture.size() * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        });
    }

    // Choosing a preset takes back every other choice. Clearing m_ownVideo is what counts for
    // Submit, which prefers an own video to a preset. The preset's record is held by value, so it
    // does not depend on the list it came from.
    connect(item, &ManagerAiItem::itemClicked, this, [this, item, info] {
        for (ManagerAiItem* each : m_presetTiles)
            each->setSelected(each == item);
        for (ImagePreviewItem2* own : std::as_const(m_ownVideos))
            own->SetBorder(0, {});
        m_ownVideo.clear();
        m_preset = info;
    });
}

void DigitalManPropertySub::onAddVideo()
{
    const QString path = Prompts::OpenFile(this, tr("选择视频"), {}, tr("视频文件(*.mp4 *.avi *.mkv *.wmv *.mov)"));
    if (path.isEmpty())
        return;
    QWidget* tile = MakeTile(m_form.tiles->parentWidget(), "charVideo");
    auto* video = new ImagePreviewItem2(tile);
    video->setObjectName("charVideoItem");
    video->SetVideoFile(path);
    video->Resize(kTilePicture.width(), kTilePicture.height());
    video->SetBorderRadius(4);
    video->selectable = true;
    QLabel* name = MakeName(tile, Qt::AlignLeft | Qt::AlignHCenter);
    SetName(name, QFileInfo(path).fileName(), true);
    // Index 1 is just behind the add tile, so the newest video comes first: after adding a and
    // then b the order is add, b, a, presets.
    m_form.tiles->insertWidget(1, tile);
    // The map holds one tile for a path. When the same file is added again the first tile keeps
    // the entry, which is why the handler below compares the tile before it removes an entry.
    if (!m_ownVideos.contains(path))
        m_ownVideos.insert(path, video);

    // The tile's present path, which changes when its video is replaced. It is shared because a
    // lambda that is not mutable cannot assign to its own copy, but can change what the pointer
    // leads to.
    auto current = std::make_shared<QString>(path);
    connect(video, &PreviewTile::imageChanged, this, [this, tile, video, name, current](const QString& newPath) {
        // If this tile is the chosen one, the choice follows it. Replacing a.mp4 by b.mp4 moves
        // m_ownVideo, the preview and the map entry to b.mp4. An emptied tile leaves m_ownVideo
        // empty and so no presenter chosen. This must come before *current is changed, or the
        // comparison would fail.
        if (*current == m_ownVideo) {
            m_ownVideo = newPath;
            if (!newPath.isEmpty())
                m_preview = video->Image();
        }
        if (!newPath.isEmpty()) {
            // The same path again needs no new entry or name; the preview has been refreshed
            // above.
            if (newPath == *current)
                return;
            if (m_ownVideos.value(*current) == video)
                m_ownVideos.remove(*current);
            m_ownVideos.insert(newPath, video);
            *current = newPath;
            SetName(name, QFileInfo(newPath).fileName(), true);
            return;
        }
        // The tile leaves the layout and its parent at once, but is deleted later: the signal
        // being handled comes from its own child, which must outlive this call.
        m_form.tiles->removeWidget(tile);
        tile->hide();
        tile->setParent(nullptr);
        tile->deleteLater();
        if (m_ownVideos.value(*current) == video)
            m_ownVideos.remove(*current);
        current->clear();
    });
    connect(video, &ImagePreviewItem2::imageSelected, this, &DigitalManPropertySub::SelectOwnVideo);
    // Comes after the map entry is made, because the tile to be framed is looked up by its path.
    SelectOwnVideo(path);
}

void DigitalManPropertySub::SelectOwnVideo(const QString& path)
{
    // The old frame is removed first, while m_ownVideo still names the old tile. The lookup gives
    // null when a preset or nothing was chosen.
    if (ImagePreviewItem2* chosen = m_ownVideos.value(m_ownVideo))
        chosen->SetBorder(0, {});
    if (ImagePreviewItem2* tile = m_ownVideos.value(path))
        tile->SetBorder(2, Theme::kChosenVideo.name());
    for (ManagerAiItem* preset : m_presetTiles)
        preset->setSelected(false);
    m_ownVideo = path;
    // Marks that no preset is chosen. Together with an empty m_ownVideo it makes the process
    // button ask for a presenter.
    m_preset.id = -1;
    // This picture is later uploaded as the video's cover.
    if (ImagePreviewItem2* tile = m_ownVideos.value(path); tile && !path.isEmpty())
        m_preview = tile->Image();
}

void DigitalManPropertySub::onAddFaceImage()
{
    const QString path = Prompts::OpenFile(this, tr("Select picture"), {}, tr("Image File(*.png *.jpg *.jpeg *.bmp)"));
    if (path.isEmpty())
        return;
    m_form.addFaceArea->hide();
    m_form.faceTile->show();
    m_form.faceTile->SetImageFile(path);
    m_facePath = path;
}

void DigitalManPropertySub::toggleFaceReplacementCheckbox(bool checked)
{
    m_form.faceArea->setVisible(checked);
    // A reset hides the face's tile but keeps the face, which is sent once the box is ticked again: it shows.
    if (checked && !m_facePath.isEmpty()) {
        m_form.faceTile->show();
        m_form.addFaceArea->hide();
    }
}

void DigitalManPropertySub::showWordsGenDialogWidget()
{
    m_writer->ShowPrompt();
}

void DigitalManPropertySub::onWordsBtnClicked(const QString& prompt)
{
    m_writer->Write(prompt);
}

void DigitalManPropertySub::onWordsResultBtnClicked(const QString& result)
{
    // The reply is set as Markdown, so that Submit, reading plain text, gets the words without the
    // marks for headings or bold.
    m_form.text->setMarkdown(result);
}

void DigitalManPropertySub::onGoBack()
{
    if (m_form.stack->currentIndex() == 1)
        ShowStep(0);
}

void DigitalManPropertySub::onFaceTransplantButton()
{
    if (RepeatedPress())
        return;
    if (m_form.stack->currentIndex() == 1) {
        Submit();
        return;
    }
    if (m_ownVideo.isEmpty() && m_preset.id < 0) {
        Prompts::Information(this, tr("提示"), tr("请选择数字人视频"));
        return;
    }
    ShowStep(1);
}

// Checks what can be checked locally before it asks for a login, and uploads only after that, so a
// missing voice or text costs no upload. Each check that fails returns with the form still on this
// step.
void DigitalManPropertySub::Submit()
{
    if (!m_ownVideo.isEmpty() && !QFileInfo::exists(m_ownVideo)) {
        Prompts::Warning(this, tr("警报"), tr("视频文件不存在"));
        return;
    }
    const int voice = m_form.voices->GetSelectedVoice();
    if (voice <= 0) {
        Prompts::Information(this, tr("请选择声色"), tr("请选择配音的声色"));
        return;
    }
    const QString text = m_form.text->toPlainText().trimmed();
    if (text.isEmpty()) {
        Prompts::Information(this, tr("Please give words"), tr("Please give the words to read"));
        return;
    }
    // The login and the upload box can let events run, and the page may be destroyed meanwhile.
    // After each of them self is tested before a member is used.
    const QPointer<DigitalManPropertySub> self(this);
    const QString token = U7VideoApp::GetU7VideoApp()->GetUserTokenWithTryLogin(this);
    // Without a login nothing is sent, as on the other pages.
    if (!self || token.isEmpty())
        return;

    int videoId = -1;
    int coverId = -1;
    int faceId = -1;
    const bool withFace = m_form.faceCheck->isChecked() && !m_facePath.isEmpty();
    // A preset without a face needs no upload. A preset with a face goes through Upload for the
    // face alone: the video and cover come back as -1 and are then taken from the preset.
    if (withFace || !m_ownVideo.isEmpty()) {
        bool cancelled = false;
        const bool uploaded = Upload(videoId, coverId, faceId, cancelled);
        // A cancel is the user's own doing and gets no message, unlike a failed upload.
        if (!self || cancelled)
            return;
        if (!uploaded) {
            Prompts::Information(this, tr("错误"), tr("视频上传失败"));
            return;
        }
    }
    if (m_ownVideo.isEmpty()) {
        videoId = m_preset.videoResourceId;
        coverId = m_preset.coverResourceId;
    }
    // Catches a preset that has no resource for its video or cover. The face is not tested, since
    // -1 is its value when none was asked for.
    if (videoId < 0 || coverId < 0) {
        Prompts::Information(this, tr("错误"), tr("视频上传失败"));
        return;
    }
    U7VideoApp::GetU7VideoApp()->submitMediaProcessDigitalHumanSubmitGenerate("Video", videoId, coverId, faceId, voice,
                                                                              text, {}, token);
    Q_EMIT switchToResult();
}

// Uploads from a worker while a modal box keeps this call waiting, then copies the ids out. It
// returns false for a failure as well as a cancel; the cancelled flag tells them apart and is also
// set when the page is gone.
bool DigitalManPropertySub::Upload(int& videoId, int& coverId, int& faceId, bool& cancelled)
{
    const QPointer<DigitalManPropertySub> self(this);
    const QPointer<ProgressDialog> box = new ProgressDialog(tr("正在上传视频...请稍侯"), this);
    box->setWindowModality(Qt::WindowModal);
    box->SetProgress(0);
    // Shared with the worker, which may still be in an upload when a cancel has ended the box and this call.
    struct Run {
        bool withVideo = false;
        bool withFace = false;
        QString video;
        QString face;
        QImage preview;
        // Atomic because the box's thread sets it while the worker reads it.
        std::atomic<bool> cancelled = false;
        bool ok = true;
        int videoId = -1;
        int faceId = -1;
        int coverId = -1;
    };
    auto run = std::make_shared<Run>();
    // The worker gets its own copies of the paths and the preview, so it never reads the page,
    // which may change or be gone before it ends.
    run->withFace = m_form.faceCheck->isChecked() && !m_facePath.isEmpty();
    run->withVideo = !m_ownVideo.isEmpty();
    run->video = m_ownVideo;
    run->face = m_facePath;
    run->preview = m_preview;
    connect(box, &ProgressDialog::Canceled, box, [run] { run->cancelled = true; });

    m_waits.Run(
        [run, box] {
            // The box is touched on its own thread only, and only while it is there.
            const auto step = [box](int percent, const QString& text) {
                QMetaObject::invokeMethod(
                    qApp,
                    [box, percent, text] {
                        if (!box)
                            return;
                        box->SetProgress(percent);
                        if (!text.isEmpty())
                            box->SetText(text);
                    },
                    Qt::QueuedConnection);
            };
            // Asked before each upload. One already running is not broken off: a cancel takes
            // effect when it returns.
            const auto stopped = [&run] { return run->cancelled.load(); };
            step(0, tr("正在上传资源...请稍侯"));
            if (run->withVideo) {
                if (stopped())
                    return false;
                run->videoId = U7FileTimeUtil::uploadFile(run->video);
                // Only an id above 0 is a success. Once ok is false the later uploads and checks
                // are skipped, though the bar still runs on to 100.
                run->ok = run->videoId > 0;
            }
            step(50, tr("正在上传图片...请稍侯"));
            if (stopped())
                return false;
            if (run->ok && run->withFace) {
                run->faceId = U7FileTimeUtil::uploadFile(run->face);
                run->ok = run->faceId > 0;
            }
            step(80, {});
            if (run->ok && run->withVideo) {
                if (stopped())
                    return false;
                run->coverId = U7FileTimeUtil::uploadImageFile(run->preview, "image_preview.png");
                run->ok = run->coverId > 0;
            }
            // The bar is full before the checks below, but the box stays open until they end, as
            // only the worker's result closes it.
            step(100, {});
            // A resource that the service does not hold whole would make a video without its presenter or its face.
            if (run->ok && run->withVideo)
                run->ok =
                    ResourceArrived(run->videoId, QFileInfo(run->video).size()) && ResourceArrived(run->coverId, -1);
            if (run->ok && run->withFace)
                run->ok = ResourceArrived(run->faceId, QFileInfo(run->face).size());
            return run->ok;
        },
        [box](bool) {
            // The box is null here if a cancel or the end of the page came first. The result
            // itself is not needed, because it is in run->ok.
            if (box)
                box->done(QDialog::Accepted);
        });
    // Runs an event loop until the box closes. If the page was destroyed in it, the box went too
    // as its child, and deleting the null pointer does nothing.
    box->exec();
    delete box;
    if (!self || run->cancelled) {
        cancelled = true;
        return false;
    }
    // Copied on failure too, when some ids may not be valid; the caller looks at the return value
    // before it uses them.
    videoId = run->videoId;
    faceId = run->faceId;
    coverId = run->coverId;
    return run->ok;
}

// Holds the form and the results as sub-pages. The order of adding gives them the indices 0 and 1
// that retranslateSubPageTitles uses.
PageDigitalHumanSub::PageDigitalHumanSub(QWidget* parent)
    : PageAIWidgetBase(parent), m_form(new DigitalManPropertySub), m_results(new DigitalHumanResultWidget)
{
    AddSubPage(tr("数字人"), m_form);
    AddSubPage(tr("生成结果"), m_results);
    connect(m_form, &DigitalManPropertySub::switchToResult, this, &PageDigitalHumanSub::onSwitchToResult);
}

PageDigitalHumanSub::~PageDigitalHumanSub()
{
    // Done here because the results widget still exists: child widgets are destroyed later, by the
    // base class.
    m_results->ClearResult();
}

void PageDigitalHumanSub::onSwitchToResult()
{
    SwitchToSubPage(m_results);
}

void PageDigitalHumanSub::retranslateSubPageTitles()
{
    setSubPageTitle(0, tr("数字人"));
    setSubPageTitle(1, tr("生成结果"));
}
