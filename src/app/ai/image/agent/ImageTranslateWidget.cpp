/*
 * Asks the cloud to redraw one picture with its text translated. TranslationSettingWidget takes
 * the picture and a target language, picks the supported output size nearest to the picture's
 * shape and writes the prompt. Its generateRequested signal goes through
 * ImageTranslateWidget::onGenerateRequest to the ImageResultWidget, which runs the task. Requests
 * repeated from the history reach that same widget directly, without passing through the settings.
 */
#include "ai/image/agent/ImageTranslateWidget.h"

#include "ai/image/agent/ImageAgentTab.h"
#include "ai/image/agent/ImageResultWidget.h"
#include "ai/image/agent/ImageUploadArea.h"
#include "ai/image/agent/RecordPopup2.h"
#include "foundation/U7FileUtility.h"
#include "kit/ClickGuard.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "kit/Translations.h"
#include "shell/controls/ProcessButtonWidget.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>

#include <cmath>
#include <limits>

namespace {

// The words go into the prompt as they are, whatever the interface's language.
// The prompt names the language by these texts; the buttons show them translated.
constexpr const char* kLanguages[] = {QT_TR_NOOP("中文"),     QT_TR_NOOP("英语"),          QT_TR_NOOP("日语"),
                                      QT_TR_NOOP("韩语"),     QT_TR_NOOP("法语"),          QT_TR_NOOP("德语"),
                                      QT_TR_NOOP("西班牙语"), QT_TR_NOOP("意大利语"),      QT_TR_NOOP("印尼语"),
                                      QT_TR_NOOP("马来语"),   QT_TR_NOOP("泰语"),          QT_TR_NOOP("越南语"),
                                      QT_TR_NOOP("菲律宾语"), QT_TR_NOOP("葡萄牙语(巴西)")};
// Both an index into kLanguages and a button id: "英语" is checked at the start.
constexpr int kFirstLanguage = 1;

struct SupportedSize {
    // Width divided by height, so values below 1 are upright: 1080 by 1350 gives 0.8. It has to
    // agree with the two sizes beside it, as the search compares this value alone.
    float ratio;
    int width;
    int height;
};

// The order matters in two cases: the first entry is the answer for a picture that cannot be
// measured, and of two equally near entries the earlier one wins.
constexpr SupportedSize kSizes[] = {
    {1.0F, 1080, 1080},           {1080.0F / 1620, 1080, 1620}, {1.5F, 1620, 1080},  {0.75F, 1080, 1440},
    {1440.0F / 1080, 1440, 1080}, {0.8F, 1080, 1350},           {1.25F, 1350, 1080}, {0.5625F, 1080, 1920},
    {1920.0F / 1080, 1920, 1080}, {2520.0F / 1080, 2520, 1080},
};

} // namespace

// Compares shapes, not sizes. A 1600 by 1200 picture has ratio 1.333 and gets 1440 by 1080; a 3000
// by 1000 banner has ratio 3, is nearest to 2.333 and gets 2520 by 1080.
std::pair<int, int> GetNearestResolution(const QString& imagePath)
{
    const auto [width, height] = U7FileUtility::GetImageResolution(imagePath);
    // The casts are needed: whole-number division would turn 1080 by 1620 into 0, and a height of
    // 0 would be an integer division by zero instead of a value that loses the comparisons below.
    const float ratio = static_cast<float>(width) / static_cast<float>(height);
    // Every entry is a candidate, however far: a wide banner gets the widest size, not the square one. An unreadable
    // picture compares with none and keeps the first.
    float best = std::numeric_limits<float>::infinity();
    int index = 0;
    for (int candidate = 0; candidate < static_cast<int>(std::size(kSizes)); ++candidate) {
        const float distance = std::fabs(ratio - kSizes[candidate].ratio);
        if (distance < best) {
            best = distance;
            index = candidate;
        }
    }
    return {kSizes[index].width, kSizes[index].height};
}

// The count label and the upload area start without a parent; they get one when they join the
// column's layouts. The group and the start button belong to this widget from the beginning.
TranslationSettingWidget::TranslationSettingWidget(QWidget* parent)
    : QWidget(parent),
      m_count(new QLabel("0 / 1")),
      m_upload(new ImageUploadArea(1, nullptr)),
      m_languages(new QButtonGroup(this)),
      m_start(new ProcessButtonWidget(tr("开始生成"), this))
{
    const SettingsColumn parts = MakeSettingsColumn(this);
    QWidget* content = parts.content;
    QVBoxLayout* column = parts.column;
    Theme::SetStyle(content, R"(
        #translateHint { color: @mutedText; font-size: 14px; }
        #translateCount { color: @text; font-size: 14px; }
        #translateSection { color: @text; font-size: 14px; font-weight: bold; }
        QRadioButton { color: @text; font-size: 14px; spacing: 8px; background: transparent; }
        QRadioButton::indicator { width: 12px; height: 12px; border-radius: 8px; border: 2px solid @outline; }
        QRadioButton::indicator:checked { background: @accent; border-color: @accent; })");
    auto* head = new QHBoxLayout;
    auto* hint = new QLabel(tr("自动识别图片文本并翻译成目标语言"), content);
    hint->setObjectName("translateHint");
    // Wrapped, so that a longer translation does not widen the column past its scroll area.
    hint->setWordWrap(true);
    m_count->setObjectName("translateCount");
    head->addWidget(hint, 1);
    head->addWidget(m_count, 0, Qt::AlignTop);
    column->addLayout(head);
    m_upload->setMaxImageCount(1);
    column->addWidget(m_upload);
    auto* section = new QLabel(tr("翻译配置"), content);
    section->setObjectName("translateSection");
    column->addWidget(section);
    auto* grid = new QWidget(content);
    auto* gridLayout = new QGridLayout(grid);
    gridLayout->setContentsMargins(0, 10, 0, 0);
    gridLayout->setSpacing(10);
    gridLayout->setColumnStretch(0, 1);
    gridLayout->setColumnStretch(1, 1);
    for (int id = 0; id < static_cast<int>(std::size(kLanguages)); ++id) {
        auto* button = new QRadioButton(Tr(kLanguages[id]), grid);
        // The id equals the position in kLanguages, which onGenerateClicked relies on to find the
        // word for the prompt.
        m_languages->addButton(button, id);
        // Two buttons to a row: id 5 goes to row 2, column 1.
        gridLayout->addWidget(button, id / 2, id % 2);
    }
    // A button group is exclusive by default, so one button stays checked from here on.
    // checkedId() would give -1 without this, and that is no index into kLanguages.
    m_languages->button(kFirstLanguage)->setChecked(true);
    column->addWidget(grid);
    column->addStretch();
    parts.layout->addWidget(m_start);

    connect(m_upload, &ImageUploadArea::imageCountChanged, this, &TranslationSettingWidget::onImagesChanged);
    connect(m_start->MainButton(), &QPushButton::clicked, this, &TranslationSettingWidget::onGenerateClicked);
}

void TranslationSettingWidget::onImagesChanged(int count)
{
    m_count->setText(QString("%1 / 1").arg(count));
}

void TranslationSettingWidget::onGenerateClicked()
{
    // Comes first, so that a repeated click brings up neither a second request nor a second
    // warning.
    if (IsRepeatedClick(this))
        return;
    if (!m_start->checkProcessBtnClicked())
        return;
    const QList<QString> images = m_upload->getImages();
    if (images.isEmpty()) {
        Prompts::Warning(this, tr("缺少图片"), tr("请上传至少一张图片"));
        return;
    }
    // The upload area is limited to one picture, so the first one settles the output size.
    const auto [width, height] = GetNearestResolution(images.first());
    // Uses the word from kLanguages, not the button's translated text. With button 1 checked the
    // prompt begins "请将图片中的文字翻译为英语".
    const QString prompt = QString::fromUtf8("请将图片中的文字翻译为") +
                           QString::fromUtf8(kLanguages[m_languages->checkedId()]) +
                           QString::fromUtf8(",然后替换回图片中。请保持图片的分辨率。");
    // The model is left empty and the count is 1, for a single translated picture. The list is a
    // local copy, so clearing the upload area afterwards does not touch what was sent.
    Q_EMIT generateRequested({}, images, width, height, 1, prompt);
    m_upload->clear();
}

ImageTranslateWidget::ImageTranslateWidget(QWidget* parent)
    : ImageAgentTab(parent),
      m_settings(new TranslationSettingWidget(this)),
      m_results(new ImageResultWidget("ImageTranslate", this))
{
    LayOut(m_settings, m_results, "ImageTranslate");
    // A request repeated from the history brings its own data, so the current picture and language
    // in the settings play no part in it.
    connect(records(), &RecordPanel::regenerate, m_results, &ImageResultWidget::startGenerateTask2);
    connect(m_settings, &TranslationSettingWidget::generateRequested, this, &ImageTranslateWidget::onGenerateRequest);
}

void ImageTranslateWidget::onGenerateRequest(const QString& /*model*/, const QList<QString>& images, int width,
                                             int height, int count, const QString& prompt)
{
    // The prompt moves from last place in the signal to second here, and the model is dropped.
    m_results->startGenerateTask(images, prompt, width, height, count);
}
