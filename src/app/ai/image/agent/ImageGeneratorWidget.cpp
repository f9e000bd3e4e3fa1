/*
 * Fills the settings column of the product-picture tab and wires it to the result list beside it.
 * A click on the start button is checked, the ratio is turned into a pixel size, and one signal
 * carries the request to the tab, which hands it to the result widget as a task. Prompts and
 * templates enter through the tab, which forwards them to the column; there the settings are reset
 * before the new values are filled in. Translation runs beside this path and touches only the
 * prompt box.
 */
#include "ai/image/agent/ImageGeneratorWidget.h"

#include "ai/image/agent/ImageAgentTab.h"
#include "ai/image/agent/ImageResultWidget.h"
#include "ai/image/agent/ImageUploadArea.h"
#include "ai/image/agent/RecordPopup2.h"
#include "ai/image/agent/TemplateArticle.h"
#include "foundation/U7StringUtility.h"
#include "kit/ClickGuard.h"
#include "kit/FlowLayout.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "shell/PictureAgent2Util.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/DarkComboBox.h"
#include "shell/controls/ProcessButtonWidget.h"
#include "shell/controls/U7TextEdit.h"

#include <QButtonGroup>
#include <QLabel>

namespace {

// Used when no ratio button is checked; the same ratio that reset() picks by its id.
constexpr char kDefaultRatio[] = "16:9";
// The position is also the button's id in m_ratios, so reordering or inserting entries changes
// what reset() selects. The text itself is the key passed to GetResolution.
constexpr const char* kRatios[] = {"1:1", "3:4", "4:3", "9:16", "16:9", "21:9"};

} // namespace

// The controls created without a parent here get one when the column's layout takes them in.
GenerateSettingWidget::GenerateSettingWidget(QWidget* parent)
    : QWidget(parent),
      m_model(new DarkComboBox),
      m_upload(new ImageUploadArea),
      m_ratios(new QButtonGroup(this)),
      m_count(new DarkComboBox),
      m_prompt(new U7TextEdit),
      m_start(new ProcessButtonWidget(tr("开始生成"), this))
{
    const SettingsColumn parts = MakeSettingsColumn(this);
    QWidget* content = parts.content;
    QVBoxLayout* column = parts.column;

    column->addWidget(SectionLabel(tr("模型选择"), content));
    m_model->addItem("Nano Banana 2");
    column->addWidget(m_model);
    column->addWidget(SectionLabel(tr("最多上传5张图片 (可选)"), content));
    m_upload->setMaxImageCount(5);
    column->addWidget(m_upload);

    column->addWidget(SectionLabel(tr("比例"), content));
    auto* ratios = new QWidget(content);
    auto* flow = new FlowLayout(ratios);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->setHorizontalSpacing(10);
    flow->setVerticalSpacing(10);
    Theme::SetStyle(ratios, R"(
        QPushButton { background: @control; border: 1px solid @outline; border-radius: 6px; color: @mutedText;
                      font-size: 14px; min-width: 60px; min-height: 30px; }
        QPushButton:checked { background: @raised; border-color: @focus; color: @text; })");
    // Checking one ratio unchecks the one before, so reset() needs to set only a single button.
    m_ratios->setExclusive(true);
    for (int id = 0; id < static_cast<int>(std::size(kRatios)); ++id) {
        auto* button = new QPushButton(kRatios[id], ratios);
        button->setObjectName(QString("ratio_%1").arg(kRatios[id]));
        button->setCheckable(true);
        // Read back on a request, so the ratio doesn't depend on the button's caption.
        button->setProperty("ratio", QString(kRatios[id]));
        m_ratios->addButton(button, id);
        flow->addWidget(button);
    }
    column->addWidget(ratios);

    column->addWidget(SectionLabel(tr("生成张数"), content));
    m_count->addItems({"1", "2", "3", "4"});
    column->addWidget(m_count);

    auto* promptRow = new QHBoxLayout;
    promptRow->addWidget(SectionLabel(tr("提示词"), content));
    promptRow->addStretch();
    auto* translate = new QPushButton(content);
    translate->setObjectName("pushButton_translate");
    translate->setFlat(true);
    translate->setFixedSize(26, 26);
    translate->setIcon(QIcon(":/icon/resources/icon/pictureAgent/Trans.png"));
    translate->setIconSize({26, 26});
    promptRow->addWidget(translate);
    column->addLayout(promptRow);
    m_prompt->setPlaceholderText(tr("描述你想要生成/修改的内容..."));
    m_prompt->setMinimumHeight(120);
    column->addWidget(m_prompt);
    column->addStretch();
    // Added to the outer layout, not to the scrolled column, so the button stays in view while the
    // settings scroll.
    parts.layout->addWidget(m_start);

    // Only now do the ratio buttons and the count entries exist; called earlier, button(4) would
    // be null.
    reset();
    connect(translate, &QPushButton::clicked, this, &GenerateSettingWidget::onTransPrompt);
    connect(m_start->MainButton(), &QPushButton::clicked, this, &GenerateSettingWidget::onGenerateClicked);
}

void GenerateSettingWidget::reset()
{
    m_upload->clear();
    // Ids count from zero in kRatios: 0 is "1:1", 4 is "16:9".
    m_ratios->button(4)->setChecked(true);
    m_count->setCurrentIndex(0);
}

void GenerateSettingWidget::generatePictureFromPrompt(const QString& prompt)
{
    reset();
    // reset() leaves the old prompt standing, so it is replaced here as a whole.
    m_prompt->setPlainText(prompt);
}

void GenerateSettingWidget::openPictureTemplate(const QString& templateDir)
{
    reset();
    // A template without product pictures leaves the box empty, ready for a drop.
    if (const QList<QString> sources = TemplateArticleUtil::getTemplateSrcImages(templateDir); !sources.isEmpty())
        m_upload->setImages(sources);
    m_prompt->setPlainText(TemplateArticleUtil::getTemplatePrompt(templateDir));
}

void GenerateSettingWidget::onGenerateClicked()
{
    // Both checks come before anything is read or emitted, so a refused click leaves the prompt
    // and the pictures as they were.
    if (IsRepeatedClick(this))
        return;
    if (!m_start->checkProcessBtnClicked())
        return;
    const QList<QString> images = m_upload->getImages();
    const QString prompt = m_prompt->toPlainText();
    if (prompt.isEmpty()) {
        Prompts::Warning(this, tr("缺少提示词"), tr("请填写提示词"));
        return;
    }
    const QAbstractButton* checked = m_ratios->checkedButton();
    const QString ratio = checked ? checked->property("ratio").toString() : QString(kDefaultRatio);
    const auto [width, height] = PictureAgent2Util::GetResolution(ratio);
    // The pictures and the prompt were copied into locals above, so clearing the boxes afterwards
    // doesn't touch the request. Model, ratio and count are kept for the next one.
    Q_EMIT generateRequested(m_model->currentText(), images, width, height, m_count->currentText().toInt(), prompt);
    m_prompt->clear();
    m_upload->clear();
}

void GenerateSettingWidget::onTransPrompt()
{
    const QString text = m_prompt->toPlainText();
    if (text.isEmpty())
        return;
    // Chinese goes to English and any other detected language to Chinese.
    const QString target = U7StringUtility::CheckStringLanguage(text) == "zh" ? "en" : "zh";
    // The job gets its strings by value, because it runs off the GUI thread and must not read the
    // widget. The same copy of the text later tells whether the prompt was edited meanwhile.
    m_translations.Run([text, target] { return U7VideoApp::GetU7VideoApp()->Translate({text}, "auto", target); },
                       [this, text](const QStringList& translations) {
                           // A failed translation brings nothing back, and what the user wrote or generated from
                           // meanwhile is theirs: either way the prompt stays as it is.
                           const QString translated = translations.join(QString());
                           if (!translated.isEmpty() && m_prompt->toPlainText() == text)
                               m_prompt->setPlainText(translated);
                       });
}

ImageGeneratorWidget::ImageGeneratorWidget(QWidget* parent)
    : ImageAgentTab(parent),
      m_settings(new GenerateSettingWidget(this)),
      m_results(new ImageResultWidget("Default", this))
{
    LayOut(m_settings, m_results, "Default");
    connect(records(), &RecordPanel::regenerate, m_results, &ImageResultWidget::startGenerateTask2);
    // The model name is dropped here, and the prompt moves from last place in the signal to second
    // in the task call.
    connect(m_settings, &GenerateSettingWidget::generateRequested, this,
            [this](const QString& /*model*/, const QList<QString>& images, int width, int height, int count,
                   const QString& prompt) { m_results->startGenerateTask(images, prompt, width, height, count); });
}

void ImageGeneratorWidget::generatePictureFromPrompt(const QString& prompt)
{
    m_settings->generatePictureFromPrompt(prompt);
}

void ImageGeneratorWidget::openPictureTemplate(const QString& templateDir)
{
    m_settings->openPictureTemplate(templateDir);
}
