/*
 * Turns a suite setting into a prompt, has the text service plan seven pictures from it, and shows
 * the plan as cards to tick. SetGenerateInfo fills the head and builds the prompt, and
 * StartGenerate then sends that prompt as a background task, so they are called in this order. The
 * answer comes back to onPromptOptimizeFinished, which fills the cards or shows the failure text.
 * A click on the start button collects the ticked cards and emits them with the completed setting.
 * The loading widget doubles as the mark that a plan is being written, so that one request is out
 * at a time.
 */
#include "ai/image/agent/SuiteGenerateWidget.h"

#include "ai/image/agent/ImageAgentTab.h"
#include "ai/image/agent/SuiteCardParts.h"
#include "api/CloudRecords.h"
#include "foundation/BackgroundTaskManager.h"
#include "kit/ClickGuard.h"
#include "kit/FlowLayout.h"
#include "kit/Theme.h"
#include "kit/Translations.h"
#include "resources/ai/TextService.h"
#include "shell/PictureAgent2Util.h"
#include "shell/controls/DarkComboBox.h"
#include "shell/controls/LoadingWidget.h"
#include "shell/controls/ProcessButtonWidget.h"
#include "shell/controls/U7CheckBox.h"

#include <QDebug>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// Every plan task carries this same id. The answer is not matched by id, because StartGenerate
// lets no second task start while one is out.
constexpr char kTaskId[] = "0";
constexpr int kCardWidth = 280;
constexpr int kLoadingHeight = 260;

constexpr const char* kRatios[] = {"1:1", "16:9", "9:16", "4:3", "3:4", "21:9"};
// An index into kRatios, counted from zero: 2 is "9:16".
constexpr int kFirstRatio = 2;

// What a sales platform asks of its pictures: a ratio preset in the box and a sentence added to
// the plan's prompt. A platform without an entry gets neither.
struct PlatformRule {
    const char* platform;
    /// Empty keeps the ratio chosen.
    const char* ratio;
    // May be empty, which adds nothing to the prompt, as with Temu.
    const char* rule;
};

// The rules are sent as they stand, zero-width non-joiners (U+200C) included.
const PlatformRule kPlatformRules[] = {
    {"Amazon", "3:4",
     "品牌主图\u200c背景\u200c必须为\u200c纯白色，仅展示\u200c待售商品本身，商品需占据图片 \u200c85% "
     "以上面积。其它图片的背景建议也为纯白，但非强制。"},
    {"TikTok Shop", "1:1",
     "品牌主图\u200c背景\u200c必须为\u200c纯白色，商品应占据画面 \u200c60%以上\u200c，且完整展示正面视图。"},
    {"eBay", "", "品牌主图一般需要使用白色背景，产品需要占用整张图片大于80%的面积。"},
    {"速卖通", "1:1", "品牌主图一般需要使用\u200c白色或纯色背景。"},
    {"Temu", "1:1", ""},
};

/// What the cards hold before their first plan, which always replaces it before they are shown.
struct SampleCard {
    const char* title;
    const char* description;
};

// SetupUI reads one entry for each card by index, so there must be at least kPictureCount of them.
const SampleCard kSamples[] = {
    {"品牌主图", "纯白背景上的商品正面全貌。"},
    {"质感细节图", "材质与做工的近景特写。"},
    {"烧烤社交场景图", "朋友相聚时商品在户外的使用场景。"},
    {"容量对比展示图", "与常见物品并排，直观展示尺寸与容量。"},
    {"多角度阵列图", "正面、侧面与背面的多角度排列。"},
    {"氛围创意图", "光影与道具营造的创意氛围。"},
    {"极简收尾图", "简洁构图收束整套图片。"},
};

// Compares the whole name, case included, with the untranslated platform text of the setting. Null
// when the platform has no rule.
const PlatformRule* RuleOf(const QString& platform)
{
    for (const PlatformRule& rule : kPlatformRules) {
        if (platform == QString::fromUtf8(rule.platform))
            return &rule;
    }
    return nullptr;
}

} // namespace

// The result is true even for an unreadable plan; callers tell a failure by the empty titles. Both
// lists should come in empty, as the plan is appended to them.
bool ParseDocumentStr(const QString& text, QList<QString>& titles, QList<QString>& descriptions)
{
    const PictureSuitePlan plan = PictureSuitePlan::FromText(text);
    if (!plan.read) {
        std::printf("JSON parse error: %s at offset %d\n", plan.parseError.toUtf8().constData(), plan.parseErrorOffset);
    } else if (!plan.listed) {
        std::printf("no support\n");
    } else {
        titles.append(plan.titles);
        descriptions.append(plan.descriptions);
    }
    std::fflush(stdout);
    // Counted from the titles alone. Five titles give 2, so two empty entries go onto each list,
    // and a description list that was shorter than the titles stays shorter. Nine titles give -2:
    // the loop does not run and the extra ones stay in the list.
    const qsizetype missing = SuiteGenerateWidget::kPictureCount - titles.size();
    for (qsizetype count = 0; count < missing; ++count) {
        titles.append(QString());
        descriptions.append(QString());
    }
    return true;
}

SuiteGenerateWidget::SuiteGenerateWidget(QWidget* parent) : QWidget(parent)
{
    SetupUI();
}

// Builds the whole card once, with the content hidden; later settings only change texts, ticks and
// visibility. The tag texts set here are replaced by SetGenerateInfo.
void SuiteGenerateWidget::SetupUI()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(20);

    m_platformTag = SuiteTag("Temu", this);
    m_marketTag = SuiteTag("United States", this);
    m_languageTag = SuiteTag("No Text", this);
    m_styleTag = SuiteTag({}, this);
    const SuiteCardHead head = AddSuiteCardHead(layout, this, {m_platformTag, m_marketTag, m_languageTag, m_styleTag},
                                                "suitePlanHeader", "suitePlanHide");
    m_header = head.title;

    m_thumbnails = new QHBoxLayout;
    layout->addLayout(m_thumbnails);

    m_loadingArea = new QWidget(this);
    m_loadingArea->setObjectName("suitePlanLoading");
    // Holds the area open while the failure label, the one widget in its layout, is hidden. The
    // loading widget is laid over it by hand and gives it no height.
    m_loadingArea->setMinimumHeight(kLoadingHeight);
    m_loadingArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* loadingLayout = new QVBoxLayout(m_loadingArea);
    m_failure = new QLabel(tr("套图方案生成失败，请重新开始生成"), m_loadingArea);
    m_failure->setObjectName("suitePlanFailure");
    m_failure->setAlignment(Qt::AlignCenter);
    Theme::SetStyle(m_failure, "color: @errorText; font-size: 14px; border: none;");
    m_failure->hide();
    loadingLayout->addWidget(m_failure);
    layout->addWidget(m_loadingArea);

    m_content = new QWidget(this);
    m_content->setObjectName("suitePlanContent");
    Theme::SetStyle(m_content, "#suitePlanContent { background: transparent; border: none; }");
    auto* contentLayout = new QVBoxLayout(m_content);
    contentLayout->setSpacing(16);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    // The choices and the start button wrap onto another row where the column is too narrow for them in one.
    auto* optionBox = new QWidget(m_content);
    optionBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    Theme::SetStyle(optionBox, "background: transparent;");
    auto* options = new FlowLayout(optionBox);
    options->setContentsMargins(0, 0, 0, 0);
    options->setHorizontalSpacing(12);
    options->setVerticalSpacing(12);
    // Puts a caption above a control. The layout makes the control a child of the new option
    // widget, whatever parent it was made with.
    const auto addOption = [&](const QString& title, QWidget* control) {
        auto* option = new QWidget(optionBox);
        auto* column = new QVBoxLayout(option);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        column->addWidget(SectionLabel(title, option));
        column->addWidget(control);
        options->addWidget(option);
    };
    // The model and the resolution offer one choice each and are not kept in members.
    // onGenerateImages writes the resolution itself, so a further item here would also have to be
    // read there.
    auto* model = new DarkComboBox(m_content);
    model->addItem("Nano Banana Pro");
    addOption(tr("模型选择"), model);
    auto* resolution = new DarkComboBox(m_content);
    resolution->addItem("2K");
    addOption(tr("分辨率选择"), resolution);
    m_ratio = new DarkComboBox(m_content);
    m_ratio->setObjectName("suitePlanRatio");
    for (const char* ratio : kRatios)
        m_ratio->addItem(ratio);
    m_ratio->setCurrentIndex(kFirstRatio);
    addOption(tr("图片比例"), m_ratio);
    m_start = new ProcessButtonWidget(tr("一键生成图片"), m_content);
    // A caption of no words keeps the button level with the choices.
    addOption(QStringLiteral(" "), m_start);
    contentLayout->addWidget(optionBox);

    auto* pictures = new QWidget(m_content);
    pictures->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    Theme::SetStyle(pictures, "background: transparent;");
    auto* flow = new FlowLayout(pictures, false);
    flow->setHorizontalSpacing(12);
    flow->setVerticalSpacing(12);
    flow->setContentsMargins(10, 10, 10, 10);
    for (int index = 0; index < kPictureCount; ++index) {
        auto* card = new QWidget(pictures);
        card->setObjectName(QString("suitePlanCard_%1").arg(index));
        card->setFixedWidth(kCardWidth);
        card->setAttribute(Qt::WA_StyledBackground);
        // The one arg() fills both places of the number. Selecting by object name keeps the card's
        // border and hover colour off the labels inside it.
        Theme::SetStyle(card, QString("#suitePlanCard_%1 { background: @control; border: 1px solid @outline; "
                                      "border-radius: 8px; } #suitePlanCard_%1:hover { background: "
                                      "@hover; border-color: @raised; }")
                                  .arg(index));
        auto* cardLayout = new QVBoxLayout(card);
        // The card's padding: a style sheet's does not reach a layout.
        cardLayout->setContentsMargins(12, 12, 12, 12);
        cardLayout->setSpacing(12);
        auto* titleRow = new QHBoxLayout;
        titleRow->setSpacing(6);
        // The labels and the tick box are the plan's only store: onPromptOptimizeFinished writes
        // them and onGenerateImages reads them back.
        PictureCard& entry = m_cards[index];
        entry.title = new QLabel(QString::fromUtf8(kSamples[index].title), card);
        Theme::SetStyle(entry.title, "color: @text; font-size: 14px; font-weight: bold; border: none;");
        entry.check = new U7CheckBox(card);
        titleRow->addWidget(entry.title);
        titleRow->addWidget(entry.check);
        titleRow->addStretch();
        cardLayout->addLayout(titleRow);
        entry.description = new QLabel(QString::fromUtf8(kSamples[index].description), card);
        entry.description->setWordWrap(true);
        entry.description->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        Theme::SetStyle(entry.description, "color: @mutedText; font-size: 12px; border: none;");
        cardLayout->addWidget(entry.description);
        flow->addWidget(card);
    }
    contentLayout->addWidget(pictures);
    layout->addWidget(m_content);
    m_content->hide();

    // The card does not hide itself: the click is passed on as the hideUI signal, and the owner
    // decides. A plan being written goes on meanwhile.
    connect(head.dustbin, &QPushButton::clicked, this, &SuiteGenerateWidget::hideUI);
    connect(m_start->MainButton(), &QPushButton::clicked, this, &SuiteGenerateWidget::onGenerateImages);
}

// May be called while a plan is being written: the head, photos and prompt change at once, and the
// StartGenerate that follows sees to it that the older answer is dropped.
void SuiteGenerateWidget::SetGenerateInfo(const SuiteGenerateSetting& setting)
{
    m_setting = setting;
    m_header->setText(ShortProductText(setting.productInfo));
    m_platformTag->setText(Tr(setting.platform.toUtf8()));
    m_marketTag->setText(Tr(setting.market.toUtf8()));
    m_languageTag->setText(Tr(setting.language.toUtf8()));
    // value() gives an empty text when no style was chosen, and the tag is then hidden. The prompt
    // below takes the description, entry 1, in the same way.
    m_styleTag->setText(setting.style.value(0));
    m_styleTag->setVisible(!setting.style.isEmpty());

    const PlatformRule* rule = RuleOf(setting.platform);
    // Tests the first character of the ratio, so an empty one leaves the box alone. Amazon sets
    // "3:4"; eBay, or a platform without a rule, keeps what the box shows.
    if (rule && *rule->ratio)
        m_ratio->setCurrentText(QString::fromUtf8(rule->ratio));
    // The number 7 is written into the text twice more than once in code, so it has to change
    // together with kPictureCount. The JSON names asked for are those that the reader of the reply
    // looks for. Platform rules go in untranslated.
    m_prompt = QString::fromUtf8("现有商品信息如下:") + setting.productInfo +
               QString::fromUtf8("现在需要生成7张宣传该商品的广告套图。") + QString::fromUtf8("图片的风格为") +
               setting.style.value(1) + QString::fromUtf8("。") +
               QString::fromUtf8("请为我设计每张图的主题和思路。7张套图中需要包含: "
                                 "品牌主图，细节图，场景图、对比效果图、展示图、创意图和收尾图等。") +
               (rule ? QString::fromUtf8(rule->rule) : QString()) +
               QString::fromUtf8("用json格式返回结果文档，json包含元素名为images的数组，数组下有7个元素，每个元素包含"
                                 "两个子元素：图片标题（title）、图片描述（description）。json元素名请使用括号内的英文"
                                 "。返回结果只包含json文档，不要包含其他内容。请确保json元素名称格式的正确。");

    ShowSuitePhotos(m_thumbnails, setting.images, this);
}

void SuiteGenerateWidget::StartGenerate()
{
    // With setting A being planned, B and C may both arrive: each replaces m_prompt and sets the
    // same flag. When A's answer comes it is dropped, and one request goes out, for C.
    if (m_loading) {
        m_askAgain = true;
        return;
    }
    m_content->hide();
    m_failure->hide();
    m_loadingArea->show();
    m_loading = new LoadingWidget(tr("商品图片分析中..."), m_loadingArea);
    // The loading widget is in no layout, so it takes the area's size as it is at this moment.
    m_loading->setGeometry(0, 0, m_loadingArea->width(), m_loadingArea->height());
    Theme::SetStyle(m_loading, "background-color: transparent; border: 1px solid @outline; border-radius: 8px;");
    m_loading->raise();
    m_loading->show();
    auto* task = new ScriptGenerationTask(kTaskId);
    task->prompt = m_prompt;
    // Connected before the task is registered, so that no end is missed. The queued connection
    // brings the answer to the GUI thread's event loop.
    connect(task, &BackgroundTask::taskFinished, this, &SuiteGenerateWidget::onPromptOptimizeFinished,
            Qt::QueuedConnection);
    BackgroundTaskManager::GetInstance()->RegisterTask(task);
}

void SuiteGenerateWidget::onPromptOptimizeFinished(int code, const QString& text, const QVariant& /*data*/)
{
    // Must come before the restart below: with m_loading still set, StartGenerate would just set
    // the flag again and ask for nothing.
    if (m_loading) {
        m_loading->setParent(nullptr);
        m_loading->deleteLater();
        m_loading = nullptr;
    }
    // The plan of an earlier setting is not shown over the newer one's header and photos.
    if (m_askAgain) {
        m_askAgain = false;
        StartGenerate();
        return;
    }
    // Looked at after the restart, so the failure of an outdated plan is not shown. On a failure
    // the loading area stays visible, now with the failure text, and the content stays hidden
    // until a later plan succeeds.
    if (code != 0) {
        qDebug() << "The suite plan failed:" << code;
        m_failure->show();
        return;
    }
    QList<QString> titles;
    QList<QString> descriptions;
    ParseDocumentStr(text, titles, descriptions);
    // Bounded by both counts, as a plan may list more than seven pictures. With five planned,
    // cards 5 and 6 show the failure text and start unticked.
    for (int index = 0; index < kPictureCount && index < titles.size(); ++index) {
        PictureCard& card = m_cards[index];
        const bool planned = !titles[index].isEmpty();
        // The two lists of a plan may differ in length: a missing description is an empty one.
        card.title->setText(planned ? titles[index] : tr("生成失败"));
        card.description->setText(planned ? descriptions.value(index) : tr("生成失败"));
        card.check->setChecked(planned);
    }
    m_loadingArea->hide();
    m_content->show();
}

void SuiteGenerateWidget::onGenerateImages()
{
    if (IsRepeatedClick(this))
        return;
    QList<QString> titles;
    QList<QString> descriptions;
    // The lists hold the ticked cards alone, closed up: ticks on cards 0, 3 and 6 give three
    // entries, numbered 0 to 2 from here on.
    for (const PictureCard& card : m_cards) {
        if (!card.check->isChecked())
            continue;
        titles.append(card.title->text());
        descriptions.append(card.description->text());
    }
    // With nothing ticked the click has no effect.
    if (titles.isEmpty())
        return;
    const QString ratio = m_ratio->currentText();
    const std::pair<int, int> size = PictureAgent2Util::GetResolution(ratio);
    // Ratio and resolution are filled in at the click, as the settings column leaves them to this
    // card. The ratio is the box's present one, which the user may have changed since the platform
    // preset it.
    m_setting.ratio = ratio;
    m_setting.resolution = "2K";
    Q_EMIT generateImages(m_setting, titles, descriptions, size);
}
