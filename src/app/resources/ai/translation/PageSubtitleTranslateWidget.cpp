#include "resources/ai/translation/PageSubtitleTranslateWidget.h"

#include "foundation/U7LanguageUtil.h"
#include "kit/Labels.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "media/U7videoUtility.h"
#include "plugins/U7DecoratedLetterPluginManager.h"
#include "resources/ai/translation/VideoTransSteps.h"
#include "shell/EraseBoxPrompt.h"
#include "shell/controls/ImageComboBox.h"
#include "shell/controls/ImageWidget.h"
#include "shell/controls/U7ProcessPushButton.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <limits>

namespace {

const char kRectSelect[] = ":/icon/resources/icon/RectSelect.png";
const char kRectSelected[] = ":/icon/resources/icon/RectSelected.png";
const char kStackStyle[] = "QStackedWidget { background: @panel; border-radius: 10px; }";
const char kCardStyle[] = "#widget_single { background: @field; border-radius: 6px; }";
const char kGreyButton[] = "QPushButton { background: @raised; color: @text; border: none; border-radius: 4px; "
                           "font-size: 12px; } QPushButton:hover { background: @focus; }";
const char kPromptStyle[] = "font-size: 10px; color: @text; background: @well; border-radius: 4px;";

enum Step { Choose, Style };

QLabel* Named(QLabel* label, const char* name, int height)
{
    label->setObjectName(name);
    label->setFixedHeight(height);
    return label;
}

} // namespace

SubtitleTransSubGenSubtitlePage::SubtitleTransSubGenSubtitlePage(QWidget* parent)
    : QWidget(parent),
      m_title(Named(MakeLabel({}, this, "@dimText", 12), "label_subtitle", 16)),
      m_calibrate(new QPushButton(this)),
      m_thumbnail(new ImageWidget),
      m_name(Named(MakeLabel({}, this, "@text", 12), "label_single_filename", 17)),
      m_languages(Named(MakeLabel({}, this, "@text", 12), "label_trans", 14)),
      m_styleLabel(MakeLabel({}, this, "@text", 12)),
      m_styles(new ImageComboBox(this)),
      m_regionLabel(Named(MakeLabel({}, this, "@text", 12), "label_rect", 16)),
      m_selectRect(new QPushButton(this)),
      m_prompt(new QLabel(this))
{
    m_calibrate->setObjectName("calibSubtitleBtn");
    m_calibrate->setFixedSize(66, 26);
    Theme::SetStyle(m_calibrate, kGreyButton);
    auto* card = new QWidget(this);
    card->setObjectName("widget_single");
    card->setAttribute(Qt::WA_StyledBackground);
    card->setFixedHeight(80);
    Theme::SetStyle(card, kCardStyle);
    m_thumbnail->setParent(card);
    m_thumbnail->setObjectName("single_image_widget");
    m_thumbnail->setFixedSize(130, 80);
    m_styleLabel->setObjectName("label_text");
    m_styleLabel->setFixedSize(50, 16);
    m_styles->setObjectName("comboBox_text");
    m_styles->setImageSize({100, 60});
    m_selectRect->setObjectName("rectSelectBtn");
    m_selectRect->setFixedSize(90, 26);
    m_selectRect->setIconSize({16, 16});
    Theme::SetStyle(m_selectRect, kGreyButton);
    m_prompt->setObjectName("promptLabel");
    m_prompt->setFixedSize(202, 32);
    m_prompt->setAlignment(Qt::AlignCenter);
    m_prompt->move(80, 25);
    Theme::SetStyle(m_prompt, kPromptStyle);

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(m_title);
    titleRow->addStretch(1);
    titleRow->addWidget(m_calibrate);
    auto* cardRow = new QHBoxLayout(card);
    cardRow->setContentsMargins(0, 0, 8, 0);
    cardRow->addWidget(m_thumbnail);
    auto* texts = new QVBoxLayout;
    texts->addStretch(1);
    texts->addWidget(m_name);
    texts->addWidget(m_languages);
    texts->addStretch(1);
    cardRow->addLayout(texts, 1);
    auto* styleRow = new QHBoxLayout;
    styleRow->addWidget(m_styleLabel);
    styleRow->addWidget(m_styles, 1);
    auto* regionRow = new QHBoxLayout;
    regionRow->addWidget(m_regionLabel);
    regionRow->addStretch(1);
    regionRow->addWidget(m_selectRect);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    column->addLayout(titleRow);
    column->addWidget(card);
    column->addLayout(styleRow);
    column->addLayout(regionRow);
    column->addStretch(1);
    m_prompt->raise();

    connect(m_selectRect, &QPushButton::clicked, this, &SubtitleTransSubGenSubtitlePage::onSelectRect);
    retranslateUi();
}

SubtitleTransSubGenSubtitlePage::~SubtitleTransSubGenSubtitlePage()
{
    disconnect(m_selectRect, nullptr, this, nullptr);
}

void SubtitleTransSubGenSubtitlePage::retranslateUi()
{
    m_title->setText(tr("翻译"));
    m_calibrate->setText(tr("校对字幕"));
    m_styleLabel->setText(tr("花字选择"));
    m_styles->setPlaceholderText(tr("请选择花字效果"));
    m_regionLabel->setText(tr("字幕识别区域"));
    m_prompt->setText(tr("文案正在识别中，完成后可以精细校对"));
    ShowRegionState();
}

void SubtitleTransSubGenSubtitlePage::ShowRegionState()
{
    const bool drawn = !m_region.isEmpty();
    m_selectRect->setText(drawn ? tr("已框选") : tr("框选区域"));
    m_selectRect->setIcon(QIcon(drawn ? kRectSelected : kRectSelect));
}

void SubtitleTransSubGenSubtitlePage::SetVideoFile(const QString& path)
{
    std::int64_t durationMs = 0;
    QImage frame;
    if (U7videoUtility::GetFrameData(path, durationMs, frame))
        m_thumbnail->SetImage(frame);
    m_name->setText(QFileInfo(path).fileName());
    if (path != m_video) {
        m_video = path;
        m_region = {};
    }
    ShowRegionState();
}

void SubtitleTransSubGenSubtitlePage::SetTranslateLang(const QString& sourceName, const QString& targetName)
{
    m_languages->setText(sourceName + "->" + targetName);
}

QString SubtitleTransSubGenSubtitlePage::Style() const
{
    return m_styles->currentData(ImageComboBox::kDataRole).toString();
}

void SubtitleTransSubGenSubtitlePage::onSelectRect()
{
    const EraseBoxPrompt::Answer answer = EraseBoxPrompt::Ask(this, m_video, std::numeric_limits<std::int64_t>::max(),
                                                              {tr("选择识别区域"), tr("确认区域")});
    if (answer.outcome != EraseBoxPrompt::Answer::Outcome::Chosen)
        return;
    m_region = answer.box.isEmpty() ? QRect() : answer.box;
    ShowRegionState();
}

void SubtitleTransSubGenSubtitlePage::initializeComboBoxItems()
{
    m_styles->clear();
    const auto* styles = U7DecoratedLetterPluginManager::GetInstance();
    if (!styles)
        return;
    for (const QString& name : styles->GetPluginList(DecoratedLetterType::Decorated))
        m_styles->addImageItem(styles->GetPluginImage(name), name, name);
    m_styles->setCurrentIndex(-1);
}

void SubtitleTransSubGenSubtitlePage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!std::exchange(m_stylesFilled, true))
        initializeComboBoxItems();
}

PageSubtitleTransSubWidget::PageSubtitleTransSubWidget(QWidget* parent) : PropertyContentWidgetBase(parent)
{
    SetupUI(SetupContentUI(), tr("下一步"), tr("上一步"));
    m_stack->setCurrentIndex(Choose);
    SecondProcessButton()->hide();
    connect(ProcessButton(), &QPushButton::clicked, this, &PageSubtitleTransSubWidget::onProcess);
    connect(SecondProcessButton(), &QPushButton::clicked, this, &PageSubtitleTransSubWidget::onSecondProcess);
}

QWidget* PageSubtitleTransSubWidget::SetupContentUI()
{
    m_stack = new QStackedWidget;
    Theme::SetStyle(m_stack, kStackStyle);
    m_init = new VideoTransSubInitPage(m_stack);
    m_generate = new SubtitleTransSubGenSubtitlePage(m_stack);
    m_stack->addWidget(m_init);
    m_stack->addWidget(m_generate);
    return m_stack;
}

void PageSubtitleTransSubWidget::retranslateUi()
{
    m_init->retranslateUi();
    m_generate->retranslateUi();
    if (ProcessButton())
        ProcessButton()->setText(m_stack->currentIndex() == Choose ? tr("下一步") : tr("开始生成"));
    if (SecondProcessButton())
        SecondProcessButton()->setText(tr("上一步"));
}

void PageSubtitleTransSubWidget::onProcess()
{
    if (m_stack->currentIndex() != Choose)
        return;
    const QString video = m_init->GetVideoFile();
    if (video.isEmpty()) {
        Prompts::Information(this, tr("缺少视频文件"), tr("请上传视频文件"));
        return;
    }
    m_init->GetLanguage(m_sourceLang, m_targetLang);
    ProcessButton()->setText(tr("开始生成"));
    m_generate->SetVideoFile(video);
    m_generate->SetTranslateLang(U7LanguageUtil::LangToDisplayName(m_sourceLang),
                                 U7LanguageUtil::LangToDisplayName(m_targetLang));
    m_stack->setCurrentIndex(Style);
    SecondProcessButton()->show();
    SecondProcessButton()->setEnabled(true);
}

void PageSubtitleTransSubWidget::onSecondProcess()
{
    if (m_stack->currentIndex() != Style)
        return;
    auto* dialog = new VideoTransConfirmBackDialog(this);
    if (dialog->exec() != QDialog::Accepted)
        return;
    m_stack->setCurrentIndex(Choose);
    SecondProcessButton()->hide();
    ProcessButton()->setText(tr("下一步"));
}

SubtitleTransResultWidget::SubtitleTransResultWidget(QWidget* parent) : GenerationResultWidget(parent) {}

PageSubtitleTranslateWidget::PageSubtitleTranslateWidget(QWidget* parent) : PageAIWidgetBase(parent)
{
    AddSubPage(tr("字幕翻译"), new PageSubtitleTransSubWidget);
    AddSubPage(tr("生成结果"), new SubtitleTransResultWidget);
}

void PageSubtitleTranslateWidget::retranslateSubPageTitles()
{
    setSubPageTitle(0, tr("字幕翻译"));
    setSubPageTitle(1, tr("生成结果"));
}
