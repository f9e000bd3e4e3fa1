/*
 * Shows one chosen scheme for a fission video, lets the user rework it and hands the finished job
 * on. StartGenerate copies the job into m_data and fills both sides: editable aspects on the left,
 * scene cards and reference pictures on the right. DoRegen writes the edited aspects into m_data,
 * asks for new scripts on a worker and refills the right side with them. DoGenerate collects the
 * pictures and the three settings and emits generateFissionVideo. m_regenerating keeps the two
 * actions apart, and m_fill tells an answer for the scheme on show from one for an earlier scheme.
 */
#include "ai/fission/DocGenerateTabWidget.h"

#include "ai/fission/FissionLanguageModel.h"
#include "ai/fission/FissionLogin.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "kit/U7UIUtility.h"
#include "shell/controls/DarkComboBox.h"
#include "shell/controls/ImagePreviewItem.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTextEdit>
#include <QTimer>
#include <QTransform>
#include <QVBoxLayout>

namespace {

// The upload button and the picture tiles share this size, so they line up in one row.
constexpr int kTileSide = 78;
constexpr int kSpinPeriodMs = 50;
// Ten degrees every 50 ms make a full turn in 36 steps, or 1.8 seconds.
constexpr int kSpinStep = 10;
constexpr QSize kSpinIconSize{18, 18};

// Pairs a caption with the field it shows, by pointer to member, so that one table serves both
// filling the edits and reading them back. The caption is only marked for translation here and is
// looked up with tr() when the label is made.
struct Aspect {
    const char* tag;
    QString VideoAnalysisDetail::*field;
};

/// In the order shown; "人物" comes before "场景" although the record keeps them the other way round.
const Aspect kAspects[] = {
    {QT_TRANSLATE_NOOP("DocGenerateTabWidget", "视角"), &VideoAnalysisDetail::viewpoint},
    {QT_TRANSLATE_NOOP("DocGenerateTabWidget", "人物"), &VideoAnalysisDetail::character},
    {QT_TRANSLATE_NOOP("DocGenerateTabWidget", "场景"), &VideoAnalysisDetail::scene},
    {QT_TRANSLATE_NOOP("DocGenerateTabWidget", "拍法"), &VideoAnalysisDetail::photographMethod},
    {QT_TRANSLATE_NOOP("DocGenerateTabWidget", "设备"), &VideoAnalysisDetail::photographDevice},
    {QT_TRANSLATE_NOOP("DocGenerateTabWidget", "道具"), &VideoAnalysisDetail::stageProp},
    {QT_TRANSLATE_NOOP("DocGenerateTabWidget", "动作"), &VideoAnalysisDetail::action},
    {QT_TRANSLATE_NOOP("DocGenerateTabWidget", "结果"), &VideoAnalysisDetail::result},
    {QT_TRANSLATE_NOOP("DocGenerateTabWidget", "风格"), &VideoAnalysisDetail::style},
};

// One drop-down of the bottom bar. The caption is translated when shown; `name` is the object
// name. The items stay untranslated because their texts are used as values: ModelOf compares them,
// and quality and ratio go out as they read.
struct Setting {
    const char* caption;
    const char* name;
    QStringList items;
};

const Setting kModels{
    QT_TRANSLATE_NOOP("DocGenerateTabWidget", "模型"), "modelBox", {"Seedance 2", "Keling 3", "HappyHorse 1.0"}};
const Setting kQualities{QT_TRANSLATE_NOOP("DocGenerateTabWidget", "清晰度"), "qualityBox", {"720p", "2K", "4K"}};
const Setting kRatios{QT_TRANSLATE_NOOP("DocGenerateTabWidget", "比例"), "ratioBox", {"9:16", "16:9", "1:1"}};

// The texts must match the items of kModels letter for letter. Any other text, "Keling 3" among
// them, gives NewKling, so an item renamed or added only in the table would silently choose that
// model.
VideoFissionGenerateModel ModelOf(const QString& text)
{
    if (text == u"Seedance 2")
        return Seedance2;
    if (text == u"HappyHorse 1.0")
        return HappyHorse1;
    return NewKling;
}

// A function and not a constant, so that the translation is looked up at each use, when the
// translator is in place. The context is spelled out because this is not a member of the class.
QString RegenText()
{
    return QCoreApplication::translate("DocGenerateTabWidget", "✣  重新生成分镜");
}

QLabel* Label(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// The content is resized to the width of the view and never scrolls sideways, so that wrapped
// labels break at the panel's edge.
QScrollArea* Scroll(QWidget* content, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    return scroll;
}

/// Where each scene of the chosen span ends, in seconds from the span's start: at every cut, and the last at the end
/// marker that closes the change points. Sampling points only chose keyframes and end no scene. Change points are file
/// times; the marker sits at the span's start plus its length.
std::vector<double> SceneEnds(const VideoFissionGenerationData& data)
{
    // An example: cuts at 12 and 16, a sampling point at 14, the marker at 20 and a duration of 10
    // give a start of 10 and the ends 2, 6 and 10. Without a duration the marker's own time is the
    // length, the start is 0 and the ends are 12, 16 and 20.
    const auto& points = data.sceneChangePoints;
    if (points.empty())
        return {};
    const double length = data.duration > 0 ? data.duration : points.back().time;
    const double start = std::max(0.0, points.back().time - length);
    std::vector<double> ends;
    // Stops before the last point, which is the end marker; its scene end is added after the loop,
    // whatever its cut type. The clamp keeps a cut outside the span from giving a time below 0 or
    // past the length.
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        if (points[i].cutType != Uniform)
            ends.push_back(std::clamp(points[i].time - start, 0.0, length));
    }
    ends.push_back(length);
    return ends;
}

} // namespace

DocGenerateTabWidget::DocGenerateTabWidget(QWidget* parent) : QWidget(parent), m_spinTimer(new QTimer(this))
{
    // The widgets have to exist before the timer can tick, since refreshRegenSpinIcon sets the
    // icon of m_regen.
    SetupUI();
    m_spinTimer->setInterval(kSpinPeriodMs);
    connect(m_spinTimer, &QTimer::timeout, this, &DocGenerateTabWidget::refreshRegenSpinIcon);
}

void DocGenerateTabWidget::SetupUI()
{
    setObjectName("DocGenerateTabWidget");
    // A plain QWidget subclass paints the background of its style sheet only with this attribute;
    // the panels, blocks and cards below set it for the same reason.
    setAttribute(Qt::WA_StyledBackground);
    // The rules find their widgets by object name, so a name changed in the code below loses its
    // look without any error.
    Theme::SetStyle(this, R"(
        #DocGenerateTabWidget { background: @stage; }
        #leftPanel, #rightPanel { background: @stageCard; border-radius: 10px; }
        #leftContent, #previewCards { background: transparent; }
        QScrollArea { background: transparent; border: none; }
        #mainTitle { color: @text; font-size: 16px; font-weight: bold; }
        #mainDesc { color: @stageCaption; font-size: 12px; }
        #fieldTag { color: @softText; background: @choice; border-radius: 4px; font-size: 12px; padding: 2px 8px; }
        #fieldBlock { background: @panel; border: 1px solid @line; border-radius: 6px; }
        #fieldText { background: transparent; border: none; color: @text; font-size: 13px; }
        #previewCard { background: @panel; border: 1px solid @line; border-radius: 8px; }
        #previewTitle { color: @text; font-size: 14px; font-weight: bold; }
        #durationTag { color: @stageReadout; background: @choice; border-radius: 4px; font-size: 12px; padding: 2px 6px; }
        #previewText { color: @softText; font-size: 12px; }
        #metaLabel { color: @stageCaption; font-size: 12px; }
        #regenError { color: @errorText; font-size: 12px; }
        #mRegenBtn { background: @choice; color: @text; border: 1px solid @line; border-radius: 8px;
                     min-height: 36px; padding: 0 14px; font-size: 13px; }
        #mRegenBtn:hover { background: @hover; }
        #mRegenBtn:disabled { color: @dimText; }
        #refUpload { background: transparent; color: @stageCaption; border: 1px dashed @edge; border-radius: 10px; }
        #refUpload:hover { border-color: @stageReadout; color: @stageReadout; }
        #genBtn { background: @stagePrimary; color: @stage; border: none; border-radius: 8px; min-height: 40px;
                  font-size: 14px; font-weight: bold; }
        #genBtn:hover { background: @lightHover; }
        #genBtn:disabled { background: @disabled; color: @choice; })");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // The two numbers are stretch factors: the panels share the width 42 to 58.
    layout->addWidget(createLeftPanel(), 42);
    layout->addWidget(createRightPanel(), 58);
}

QWidget* DocGenerateTabWidget::createLeftPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName("leftPanel");
    panel->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(14, 12, 14, 10);
    column->setSpacing(10);
    auto* content = new QWidget(panel);
    content->setObjectName("leftContent");
    // The layout sits on the content widget, which lets FillLeftContent find the parent for new
    // fields through parentWidget(). m_cards works the same way on the right.
    m_fields = new QVBoxLayout(content);
    m_fields->setContentsMargins(14, 14, 14, 12);
    m_fields->setSpacing(12);
    column->addWidget(Scroll(content, panel), 1);
    column->addStretch();
    m_regenError = Label({}, "regenError", panel);
    m_regenError->setWordWrap(true);
    m_regenError->hide();
    column->addWidget(m_regenError);
    m_regen = new QPushButton(RegenText(), panel);
    m_regen->setObjectName("mRegenBtn");
    m_regen->setCursor(Qt::PointingHandCursor);
    // Disabled until an aspect is edited: the scripts on show already belong to the unedited text.
    m_regen->setEnabled(false);
    connect(m_regen, &QPushButton::clicked, this, &DocGenerateTabWidget::DoRegen);
    column->addWidget(m_regen);
    return panel;
}

QWidget* DocGenerateTabWidget::createRightPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName("rightPanel");
    panel->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(14, 12, 14, 10);
    column->setSpacing(10);
    auto* cards = new QWidget(panel);
    cards->setObjectName("previewCards");
    m_cards = new QVBoxLayout(cards);
    m_cards->setSpacing(10);
    column->addWidget(Scroll(cards, panel), 1);

    auto* bottom = new QWidget(panel);
    bottom->setObjectName("bottomBar");
    auto* bar = new QVBoxLayout(bottom);
    bar->setContentsMargins(0, 10, 0, 0);
    bar->setSpacing(10);

    auto* settings = new QHBoxLayout;
    settings->setSpacing(12);
    // Each pair joins a setting with the address of the member that will hold its box, so that
    // DoGenerate can read the choice later. The first item is the default: "Seedance 2", "720p"
    // and "9:16".
    for (auto [setting, box] : {std::pair{&kModels, &m_model}, {&kQualities, &m_quality}, {&kRatios, &m_ratio}}) {
        auto* cell = new QVBoxLayout;
        cell->setSpacing(4);
        cell->addWidget(Label(tr(setting->caption), "metaLabel", bottom));
        *box = new DarkComboBox(bottom);
        (*box)->setObjectName(setting->name);
        (*box)->setMinimumHeight(38);
        (*box)->addItems(setting->items);
        (*box)->setCurrentIndex(0);
        cell->addWidget(*box);
        settings->addLayout(cell);
    }
    settings->addStretch();
    bar->addLayout(settings);

    m_refRow = new QHBoxLayout;
    m_refRow->setSpacing(8);
    // The caption takes index 0 of the row, the button and a stretch follow. AddRefImage counts on
    // this order when it inserts tiles from index 1 on.
    m_refRow->addWidget(Label(tr("参考图（可选）"), "metaLabel", bottom));
    m_upload = new QPushButton(tr("↑\n本地上传"), bottom);
    m_upload->setObjectName("refUpload");
    m_upload->setFixedSize(kTileSide, kTileSide);
    m_upload->setCursor(Qt::PointingHandCursor);
    connect(m_upload, &QPushButton::clicked, this, &DocGenerateTabWidget::ChooseRefImages);
    m_refRow->addWidget(m_upload);
    m_refRow->addStretch();
    bar->addLayout(m_refRow);

    m_generate = new QPushButton(tr("开始生成"), bottom);
    m_generate->setObjectName("genBtn");
    m_generate->setCursor(Qt::PointingHandCursor);
    // Enabled by AddRefImage once there is a picture and no regeneration is running.
    m_generate->setEnabled(false);
    connect(m_generate, &QPushButton::clicked, this, &DocGenerateTabWidget::DoGenerate);
    bar->addWidget(m_generate);
    column->addWidget(bottom);
    return panel;
}

void DocGenerateTabWidget::StartGenerate(const VideoFissionGenerationData& data)
{
    // Makes the answer of a regeneration still under way stale, so that it cannot replace the
    // scripts of the scheme shown now.
    ++m_fill;
    m_data = data;
    FillLeftContent(m_data);
    FillRightContent(m_data, m_data.fissionDocument.newDocuments);
}

// Builds the left side anew from the data. The edits are appended in the order of kAspects, and
// DoRegen relies on that: edit 0 belongs to the first aspect, and so on.
void DocGenerateTabWidget::FillLeftContent(const VideoFissionGenerationData& data)
{
    // Emptied together with the layout, so that no pointer to a removed edit is left for DoRegen
    // to read.
    m_aspectEdits.clear();
    U7UIUtility::ClearLayout(m_fields);
    m_regen->setEnabled(false);
    m_regenError->hide();
    QWidget* content = m_fields->parentWidget();

    // A replica of the source video has scripts in dupDocument; then its own scene detail and a
    // fixed title are shown. Otherwise the title, the description and the detail are those of the
    // new scheme.
    const bool scheme = data.dupDocument.newDocuments.empty();
    const VideoAnalysisDetail& detail = scheme ? data.newDocDetail : data.dupDocument.sceneDetail;
    auto* title = Label(scheme ? data.fissionDocument.title : tr("原版复刻"), "mainTitle", content);
    auto* description =
        Label(scheme ? data.fissionDocument.changeDesc1 : tr("完全还原原视频，不做任何改动"), "mainDesc", content);
    title->setWordWrap(true);
    description->setWordWrap(true);
    m_fields->addWidget(title);
    m_fields->addWidget(description);

    for (const Aspect& aspect : kAspects) {
        auto* tag = Label(tr(aspect.tag), "fieldTag", content);
        tag->setAlignment(Qt::AlignCenter);
        m_fields->addWidget(tag, 0, Qt::AlignLeft);
        auto* block = new QWidget(content);
        block->setObjectName("fieldBlock");
        block->setAttribute(Qt::WA_StyledBackground);
        auto* blockLayout = new QVBoxLayout(block);
        blockLayout->setContentsMargins(12, 5, 12, 5);
        auto* edit = new QTextEdit(block);
        edit->setObjectName("fieldText");
        edit->setAcceptRichText(false);
        edit->setFrameShape(QFrame::NoFrame);
        edit->setMaximumHeight(50);
        edit->setLineWrapMode(QTextEdit::WidgetWidth);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        {
            const QSignalBlocker quiet(edit);
            edit->setPlainText(detail.*aspect.field);
        }
        // The first edit enables the button. While a regeneration runs it stays disabled, and
        // endRegenBusyState enables it afterwards.
        connect(edit, &QTextEdit::textChanged, this, [this] {
            if (!m_regenerating)
                m_regen->setEnabled(true);
        });
        blockLayout->addWidget(edit);
        m_fields->addWidget(block);
        m_aspectEdits.append(edit);
    }
    m_fields->addStretch();
}

void DocGenerateTabWidget::FillRightContent(const VideoFissionGenerationData& data,
                                            const std::vector<FissionRewriteDocument>& docs)
{
    U7UIUtility::ClearLayout(m_cards);
    // The tiles live in m_refRow and not in m_cards, so they are taken out one by one; clearing
    // that row would also remove the caption and the upload button. They are hidden at once
    // because deleteLater acts only when control is back in the event loop.
    for (ImagePreviewItem2* tile : std::as_const(m_refTiles)) {
        m_refRow->removeWidget(tile);
        tile->hide();
        tile->deleteLater();
    }
    m_refTiles.clear();

    QWidget* content = m_cards->parentWidget();
    // The cards show the scenes as the analysis step does, timed from the span's start.
    const std::vector<double> ends = SceneEnds(data);
    // Each card starts where the one before it ended: ends of 2, 6 and 10 seconds read "0.0 -
    // 2.0sec", "2.0 - 6.0sec" and "6.0 - 10.0sec".
    double previous = 0.0;
    for (std::size_t i = 0; i < docs.size(); ++i) {
        auto* card = new QWidget(content);
        card->setObjectName("previewCard");
        card->setAttribute(Qt::WA_StyledBackground);
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(12, 10, 12, 10);
        column->setSpacing(8);
        auto* header = new QHBoxLayout;
        header->setSpacing(8);
        header->addWidget(Label(docs[i].title, "previewTitle", card));
        header->addStretch();
        auto* span = Label({}, "durationTag", card);
        span->setAlignment(Qt::AlignCenter);
        // There may be more scripts than scene ends, or no ends at all; the cards left over show
        // no time.
        if (i < ends.size()) {
            const double end = ends[i];
            span->setText(
                QStringLiteral("%1 - %2sec").arg(QString::number(previous, 'f', 1), QString::number(end, 'f', 1)));
            previous = end;
        } else {
            span->hide();
        }
        header->addWidget(span);
        column->addLayout(header);
        for (const QString& line : {tr("画面：%1").arg(docs[i].scene), tr("动作：%1").arg(docs[i].action),
                                    tr("字幕：%1").arg(docs[i].speech)}) {
            auto* text = Label(line, "previewText", card);
            text->setWordWrap(true);
            column->addWidget(text);
        }
        m_cards->addWidget(card);
    }
    m_cards->addStretch();
    // Comes after the old tiles are gone, because AddRefImage appends to m_refTiles and also sets
    // the state of both buttons, even for an empty list.
    AddRefImage(data.goodsInfo.imagePaths);
}

// Adds one tile for each path without checking the limit; ChooseRefImages cuts its list to the
// room left before it calls this.
void DocGenerateTabWidget::AddRefImage(const QList<QString>& paths)
{
    QWidget* row = m_upload->parentWidget();
    for (const QString& path : paths) {
        auto* tile = new ImagePreviewItem2(row);
        tile->setFixedSize(kTileSide, kTileSide);
        tile->Resize(kTileSide, kTileSide);
        tile->SetBorderRadius(10);
        tile->SetBorder(1, Theme::kButton.name());
        tile->SetImageFile(path);
        // Index 0 is the caption, so with two tiles present the new one goes to index 3, behind
        // them and before the upload button.
        m_refRow->insertWidget(1 + static_cast<int>(m_refTiles.size()), tile);
        m_refTiles.append(tile);
        // Connected after the picture is set, so that SetImageFile above does not reach the
        // handler. An empty path means the tile has lost its picture, and the tile goes with it.
        connect(tile, &PreviewTile::imageChanged, this, [this, tile](const QString& changed) {
            if (changed.isEmpty())
                RemoveRefImage(tile);
        });
    }
    // Shown whenever there is room, after a refill as well.
    m_upload->setVisible(m_refTiles.size() < kMaxRefImages);
    // A refill can happen while a regeneration runs, and the button must not come back before the
    // answer does.
    m_generate->setEnabled(!m_refTiles.isEmpty() && !m_regenerating);
}

void DocGenerateTabWidget::RemoveRefImage(ImagePreviewItem2* tile)
{
    // A tile that is no longer in the list was removed before, so a repeated signal does nothing.
    if (!m_refTiles.removeOne(tile))
        return;
    m_refRow->removeWidget(tile);
    tile->hide();
    // This runs inside a signal of the tile itself, so deleting it directly would destroy the
    // object while its own code is still on the stack.
    tile->deleteLater();
    m_upload->show();
}

void DocGenerateTabWidget::ChooseRefImages()
{
    // With room for two more, the first two of five chosen files are taken and the rest are
    // dropped without a message.
    const auto room = kMaxRefImages - static_cast<int>(m_refTiles.size());
    if (room <= 0)
        return;
    const QStringList files =
        Prompts::OpenFiles(this, tr("选择商品图片"), {}, tr("图片文件 (*.png *.jpg *.jpeg *.bmp *.webp)"));
    if (!files.isEmpty())
        AddRefImage(files.mid(0, room));
}

// Asks for new scripts from the aspects as edited. The edits are stored first, then the login is
// checked, and only then does the busy state begin, so that a missing login leaves the buttons as
// they were.
void DocGenerateTabWidget::DoRegen()
{
    if (m_regenerating)
        return;
    for (qsizetype row = 0; row < m_aspectEdits.size(); ++row)
        m_data.newDocDetail.*kAspects[row].field = m_aspectEdits[row]->toPlainText();
    const QString token = FissionUserToken(this);
    if (token.isEmpty())
        return;
    // The buttons stay disabled until the answer has come; the rest of the window goes on meanwhile.
    beginRegenBusyState();
    // The count at the time of asking: if it is 3 here and StartGenerate makes it 4 before the
    // answer comes, the answer is dropped.
    const int fill = m_fill;
    struct Answer {
        std::vector<FissionRewriteDocument> docs;
        QString error;
    };
    // The worker gets its own copy of the data and the token and touches no widget, so the user
    // can go on while m_data changes. The second function handles the result and works on the
    // widgets.
    m_waits.Run(
        [data = m_data, token] {
            Answer answer;
            answer.docs = VideoFussionAIInterface::generateFissionDocuments(data, token, &answer.error);
            return answer;
        },
        [this, fill](Answer answer) {
            // Comes before the check for a stale answer, because the button has to leave its busy
            // look in either case.
            endRegenBusyState();
            if (fill != m_fill)
                return; // Another scheme was shown meanwhile; these scripts belong to the one before.
            if (answer.docs.empty()) {
                // The scripts shown stay, so that the user can still generate from them or try again.
                ShowRegenError(answer.error.isEmpty() ? tr("分镜生成失败，请稍后重试") : answer.error);
                return;
            }
            // Only the scripts are replaced and only the right side is refilled, so the texts on
            // the left keep what the user typed. m_fill stays the same, as the scheme does.
            m_data.fissionDocument.newDocuments = std::move(answer.docs);
            FillRightContent(m_data, m_data.fissionDocument.newDocuments);
        });
}

void DocGenerateTabWidget::ShowRegenError(const QString& text)
{
    m_regenError->setText(text);
    m_regenError->show();
}

void DocGenerateTabWidget::beginRegenBusyState()
{
    m_regenerating = true;
    m_regenError->hide();
    m_regen->setText(tr("重新生成中"));
    m_regen->setIconSize(kSpinIconSize);
    // The first picture is drawn here, at angle 0, so that the icon shows at once and not only
    // after the first 50 ms.
    m_spinAngle = 0;
    refreshRegenSpinIcon();
    m_spinTimer->start(kSpinPeriodMs);
    m_regen->setEnabled(false);
    m_generate->setEnabled(false);
}

// Undoes beginRegenBusyState after any answer. The regenerate button is enabled even without a new
// edit, so that a failed request can be repeated; the generate button needs a picture.
void DocGenerateTabWidget::endRegenBusyState()
{
    m_regenerating = false;
    m_spinTimer->stop();
    m_regen->setIcon({});
    m_regen->setText(RegenText());
    m_regen->setEnabled(true);
    m_generate->setEnabled(!m_refTiles.isEmpty());
}

void DocGenerateTabWidget::refreshRegenSpinIcon()
{
    // Each step turns the original picture and not the icon shown before, so that smoothing does
    // not blur it further from step to step. If the picture cannot be loaded, the busy text stands
    // alone.
    const QPixmap picture(Theme::Icon("Downloading2x.png"));
    if (picture.isNull())
        return;
    m_regen->setIcon(picture.transformed(QTransform().rotate(m_spinAngle), Qt::SmoothTransformation));
    // Wraps at a full turn: after 350 comes 0.
    m_spinAngle = (m_spinAngle + kSpinStep) % 360;
}

void DocGenerateTabWidget::DoGenerate()
{
    if (m_regenerating)
        return;
    // Pictures can be removed after the button was enabled, so their number is checked again at
    // the click.
    if (m_refTiles.isEmpty()) {
        Prompts::Information(this, tr("缺少图片"), tr("请提供商品图片"));
        return;
    }
    // The video is made scene by scene: without scripts there is nothing to make.
    if (m_data.fissionDocument.newDocuments.empty()) {
        Prompts::Information(this, tr("缺少分镜"), tr("没有可生成的分镜，请重新生成分镜"));
        return;
    }
    // The tiles decide which pictures are sent: the list is rebuilt from them in the order shown,
    // with added files included and removed ones left out.
    m_data.goodsInfo.imagePaths.clear();
    for (const ImagePreviewItem2* tile : std::as_const(m_refTiles))
        m_data.goodsInfo.imagePaths.append(tile->ImageFile());
    const QString ratio = m_ratio->currentText();
    const QString quality = m_quality->currentText();
    // Quality goes before ratio; both are strings, so swapping them would still compile.
    Q_EMIT generateFissionVideo(m_data, ModelOf(m_model->currentText()), quality, ratio);
}
