#include "resources/ai/translation/PageSubtitleTranslateWidget.h"

#include "kit/Labels.h"
#include "kit/Theme.h"
#include "plugins/U7DecoratedLetterPluginManager.h"
#include "shell/EraseBoxPrompt.h"
#include "shell/controls/ImageComboBox.h"
#include "shell/controls/U7ProcessPushButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

namespace {

const char kRectSelect[] = ":/icon/resources/icon/RectSelect.png";
const char kRectSelected[] = ":/icon/resources/icon/RectSelected.png";
const char kGreyButton[] = "QPushButton { background: @raised; color: @text; border: none; border-radius: 4px; "
                           "font-size: 12px; } QPushButton:hover { background: @focus; }";

} // namespace

SubtitleTransSubGenSubtitlePage::SubtitleTransSubGenSubtitlePage(QWidget* parent)
    : QWidget(parent),
      m_head(this),
      m_styleLabel(MakeLabel({}, this, "@text", 12)),
      m_styles(new ImageComboBox(this)),
      m_regionLabel(MakeLabel({}, this, "@text", 12)),
      m_selectRect(new QPushButton(this))
{
    Theme::SetStyle(m_head.calibrate, kGreyButton);
    m_styleLabel->setObjectName("label_text");
    m_styleLabel->setFixedSize(50, 16);
    m_styles->setObjectName("comboBox_text");
    m_styles->setImageSize({100, 60});
    m_regionLabel->setObjectName("label_rect");
    m_regionLabel->setFixedHeight(16);
    m_selectRect->setObjectName("rectSelectBtn");
    m_selectRect->setFixedSize(90, 26);
    m_selectRect->setIconSize({16, 16});
    Theme::SetStyle(m_selectRect, kGreyButton);

    auto* styleRow = new QHBoxLayout;
    styleRow->addWidget(m_styleLabel);
    styleRow->addWidget(m_styles, 1);
    auto* regionRow = new QHBoxLayout;
    regionRow->addWidget(m_regionLabel);
    regionRow->addStretch(1);
    regionRow->addWidget(m_selectRect);
    m_head.column->setSpacing(10);
    m_head.column->addLayout(styleRow);
    m_head.column->addLayout(regionRow);
    m_head.column->addStretch(1);
    m_head.prompt->raise();

    connect(m_selectRect, &QPushButton::clicked, this, &SubtitleTransSubGenSubtitlePage::onSelectRect);
    retranslateUi();
}

SubtitleTransSubGenSubtitlePage::~SubtitleTransSubGenSubtitlePage()
{
    disconnect(m_selectRect, nullptr, this, nullptr);
}

void SubtitleTransSubGenSubtitlePage::retranslateUi()
{
    m_head.title->setText(tr("翻译"));
    m_head.calibrate->setText(tr("校对字幕"));
    m_styleLabel->setText(tr("花字选择"));
    m_styles->setPlaceholderText(tr("请选择花字效果"));
    m_regionLabel->setText(tr("字幕识别区域"));
    m_head.SetPrompt(tr("文案正在识别中，完成后可以精细校对"));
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
    m_head.SetVideoFile(path);
    if (path != m_video) {
        m_video = path;
        m_region = {};
    }
    ShowRegionState();
}

void SubtitleTransSubGenSubtitlePage::SetTranslateLang(const QString& sourceName, const QString& targetName)
{
    m_head.SetTranslateLang(sourceName, targetName);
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

PageSubtitleTransSubWidget::PageSubtitleTransSubWidget(QWidget* parent) : TranslationWizardBase(parent)
{
    SetupUI(SetupContentUI(), tr("下一步"), tr("上一步"));
    ShowFirstStep();
    connect(ProcessButton(), &QPushButton::clicked, this, &PageSubtitleTransSubWidget::onProcess);
    connect(SecondProcessButton(), &QPushButton::clicked, this, &PageSubtitleTransSubWidget::onSecondProcess);
}

QWidget* PageSubtitleTransSubWidget::SetupContentUI()
{
    m_generate = new SubtitleTransSubGenSubtitlePage;
    return MakeSteps(m_generate);
}

void PageSubtitleTransSubWidget::retranslateUi()
{
    m_generate->retranslateUi();
    TranslationWizardBase::retranslateUi();
}

void PageSubtitleTransSubWidget::onProcess()
{
    if (!OnFirstStep())
        return;
    const QString video = ChosenVideo();
    if (video.isEmpty())
        return;
    TakeLanguages();
    m_generate->SetVideoFile(video);
    m_generate->SetTranslateLang(SourceName(), TargetName());
    ShowSecondStep();
}

void PageSubtitleTransSubWidget::onSecondProcess()
{
    ConfirmBack();
}

SubtitleTransResultWidget::SubtitleTransResultWidget(QWidget* parent) : GenerationResultWidget(parent)
{
    KeepNoHistory();
}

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
