/*
 * Builds the text-to-image page: a form that turns a prompt, style, ratio, count, model and
 * reference pictures into a BackgroundT2ITask, beside a page that lists the results. The form's
 * constructor fills the style table, builds the widgets from it, and only then connects the model
 * choice and the process button. Helpers write into the same prompt box that generation reads: the
 * guide composes a text, analysis describes an uploaded picture, translation swaps the language,
 * and mentions refer to pictures by number. On generation the form emits switchToResult and then
 * transferTask, which the outer page wires to the result list.
 */
#include "resources/ai/PageAdvancedT2IWidget.h"

#include "PlatformOpen.h"

#include "kit/FlowLayout.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "kit/U7PixmapUtil.h"
#include "resources/ai/BackgroundT2ITask.h"
#include "resources/ai/T2IResultWidget.h"
#include "shell/PictureAgent2Util.h"
#include "shell/U7FileTimeUtil.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/ClickableLabel.h"
#include "shell/controls/DarkComboBox.h"
#include "shell/controls/ImagePreviewItem.h"
#include "shell/controls/U7ProcessPushButton.h"
#include "shell/controls/U7TextEdit.h"

#include "api/CallOutcome.h"
#include "api/doors/PictureTextDoor.h"
#include "foundation/U7StringUtility.h"

#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

// Shared by the instances of the form, so two forms in one run do not hand out the same task id.
// It grows by one for each task built: "AdvT2I_0", then "AdvT2I_1".
int PageAdvancedT2ISubWidget::mGenId = 0;

namespace {

// The side of the square tiles below the prompt. The style caption is derived from it: it starts
// at 60 * 2 / 3 = 40 and is 60 / 3 = 20 high, the bottom third of the tile.
constexpr int kTile = 60;
constexpr int kStylePicture = 106;
constexpr char kNoStylePicture[] = ":/icon/resources/icon/video/None.png";
constexpr char kIdPrefix[] = "AdvT2I_";
// Used when no ratio button is checked. It names the same ratio as button 4, which the form checks
// at the start.
constexpr char kDefaultRatio[] = "16:9";

/// The identifiers that the service knows the named models by, in the order of the model choice.
constexpr const char* kModelIds[] = {"doubao-seedream-5.0", "qwen-image-2.0-pro"};
// The position here is the button id in m_ratios. The code addresses two of them by number, 4 for
// "16:9" and kWideRatio for "21:9", so reordering or inserting entries means changing those
// numbers too.
constexpr const char* kRatios[] = {"1:1", "3:4", "4:3", "9:16", "16:9", "21:9"};
constexpr int kWideRatio = 5;

// The row number ties this list to the rest: row 0 is "no style", and row 3 takes its picture from
// "3_s.png". Inserting a name in the middle shifts the names after it onto other pictures, so the
// picture files must be renumbered with it.
constexpr const char* kStyleNames[] = {
    QT_TRANSLATE_NOOP("PageAdvancedT2ISubWidget", "无"),
    QT_TRANSLATE_NOOP("PageAdvancedT2ISubWidget", "写实摄影风"),
    QT_TRANSLATE_NOOP("PageAdvancedT2ISubWidget", "日系动漫风"),
    QT_TRANSLATE_NOOP("PageAdvancedT2ISubWidget", "国风水墨"),
    QT_TRANSLATE_NOOP("PageAdvancedT2ISubWidget", "工笔国风"),
    QT_TRANSLATE_NOOP("PageAdvancedT2ISubWidget", "赛博朋克"),
    QT_TRANSLATE_NOOP("PageAdvancedT2ISubWidget", "蒸汽朋克"),
    QT_TRANSLATE_NOOP("PageAdvancedT2ISubWidget", "暗黑哥特"),
    QT_TRANSLATE_NOOP("PageAdvancedT2ISubWidget", "治愈清新风"),
    QT_TRANSLATE_NOOP("PageAdvancedT2ISubWidget", "手绘动画风"),
    QT_TRANSLATE_NOOP("PageAdvancedT2ISubWidget", "幻想动画风"),
    QT_TRANSLATE_NOOP("PageAdvancedT2ISubWidget", "像素艺术风"),
    QT_TRANSLATE_NOOP("PageAdvancedT2ISubWidget", "美式卡通风"),
    QT_TRANSLATE_NOOP("PageAdvancedT2ISubWidget", "Q 版卡通"),
    QT_TRANSLATE_NOOP("PageAdvancedT2ISubWidget", "油画艺术风"),
    QT_TRANSLATE_NOOP("PageAdvancedT2ISubWidget", "印象派"),
    QT_TRANSLATE_NOOP("PageAdvancedT2ISubWidget", "扁平Logo"),
    QT_TRANSLATE_NOOP("PageAdvancedT2ISubWidget", "噪点肌理插画"),
    QT_TRANSLATE_NOOP("PageAdvancedT2ISubWidget", "科幻未来风"),
    QT_TRANSLATE_NOOP("PageAdvancedT2ISubWidget", "古风仙侠"),
    QT_TRANSLATE_NOOP("PageAdvancedT2ISubWidget", "敦煌壁画风"),
    QT_TRANSLATE_NOOP("PageAdvancedT2ISubWidget", "浮世绘风"),
    QT_TRANSLATE_NOOP("PageAdvancedT2ISubWidget", "极简冷淡风"),
    QT_TRANSLATE_NOOP("PageAdvancedT2ISubWidget", "复古胶片风"),
    QT_TRANSLATE_NOOP("PageAdvancedT2ISubWidget", "赛博国风"),
    QT_TRANSLATE_NOOP("PageAdvancedT2ISubWidget", "魔法奇幻风"),
    QT_TRANSLATE_NOOP("PageAdvancedT2ISubWidget", "废土末世风"),
    QT_TRANSLATE_NOOP("PageAdvancedT2ISubWidget", "美食插画风"),
    QT_TRANSLATE_NOOP("PageAdvancedT2ISubWidget", "建筑概念风"),
    QT_TRANSLATE_NOOP("PageAdvancedT2ISubWidget", "时尚杂志风"),
    QT_TRANSLATE_NOOP("PageAdvancedT2ISubWidget", "儿童绘本风"),
};

constexpr char kSubjectTemplate[] = "[人物/物体]，[场景环境]";
constexpr char kNegativePrompt[] =
    "低分辨率，模糊，噪点严重，变形，多余元素，色彩失真，皮肤过度磨皮，纹理缺失，水印，文字，低清晰度";

// These option lists hold source texts, not translations; FillOptions translates them whenever the
// combo boxes are refilled. The first entry of each is the choice the form starts with.
constexpr const char* kCameraOptions[] = {QT_TR_NOOP("平视"), QT_TR_NOOP("俯视"), QT_TR_NOOP("仰视"),
                                          QT_TR_NOOP("侧拍"), QT_TR_NOOP("斜拍"), QT_TR_NOOP("过肩镜头")};
constexpr const char* kShotOptions[] = {QT_TR_NOOP("远景/大全景"), QT_TR_NOOP("全景"), QT_TR_NOOP("中景"),
                                        QT_TR_NOOP("近景"),        QT_TR_NOOP("特写"), QT_TR_NOOP("大特写"),
                                        QT_TR_NOOP("微距")};
constexpr const char* kViewOptions[] = {QT_TR_NOOP("第一人称主观视角"), QT_TR_NOOP("第三人称客观视角"),
                                        QT_TR_NOOP("上帝视角"), QT_TR_NOOP("回忆视角")};
// One label for each row of the guide page, in the order in which SetupPromptUI adds the rows.
// retranslateUi matches the two by position alone.
constexpr const char* kGuideLabels[] = {QT_TR_NOOP("主体"),     QT_TR_NOOP("场景环境"), QT_TR_NOOP("机位"),
                                        QT_TR_NOOP("情绪氛围"), QT_TR_NOOP("景别"),     QT_TR_NOOP("视角")};

// Refills a combo box in the current language and keeps the choice by position, as the texts
// themselves may change. A free function has no tr() of its own, so the translation context is
// spelled out.
template <std::size_t kCount>
void FillOptions(QComboBox* combo, const char* const (&options)[kCount])
{
    // Read before clear(), which resets it to -1. A choice of 2 is still 2 afterwards; a box that
    // was empty gives -1 and ends up on entry 0.
    const int index = combo->currentIndex();
    // Clearing and refilling would otherwise announce index changes that the user did not make.
    const QSignalBlocker quiet(combo);
    combo->clear();
    for (const char* option : options)
        combo->addItem(QCoreApplication::translate("PageAdvancedT2ISubWidget", option));
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : 0);
}

// Row 0 has a picture of its own; the other rows are numbered files, so row 12 gives
// ":/image/resources/icon/styles/12_s.png". The row is not checked against the style list.
QString StylePicture(int row)
{
    return row == 0 ? QString(kNoStylePicture) : QString(":/image/resources/icon/styles/%1_s.png").arg(row);
}

/// The ratio choice of this page; the product-image settings have a button of their own.
class AspectRatioButton : public QPushButton {
public:
    // Keeps the ratio beside the caption, so what is sent does not depend on the text the button
    // shows. onProcess gets it back through a dynamic_cast, as the button group knows only
    // QAbstractButton.
    AspectRatioButton(const QString& ratio, QWidget* parent) : QPushButton(ratio, parent), m_ratio(ratio)
    {
        setCheckable(true);
        setMinimumWidth(60);
        setObjectName("adv_t2i_ratio_btn");
    }
    const QString& ratio() const { return m_ratio; }

private:
    QString m_ratio;
};

// The form's labels are made with an empty text and named later by retranslateUi, which keeps the
// translated captions in one place.
QLabel* SectionLabel(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    Theme::SetStyle(label, "QLabel { font-size: 12px; color: @softText; background: transparent; }");
    return label;
}

// The @ names are theme colours, which a Qt style sheet does not know by itself, so these strings
// go through Theme::SetStyle and not straight to setStyleSheet.
const char kSelectedTab[] = "QPushButton { border: 1px solid @accent; background: @accent; color: @text;"
                            " border-radius: 4px; font-size: 12px; }";
const char kNormalTab[] = "QPushButton { border: 1px solid @line; background: @line; color: @text;"
                          " border-radius: 4px; font-size: 12px; }";
const char kNormalPicture[] = "background-color:@line; border:none; border-radius:8px;";
const char kSelectedPicture[] = "background-color:@line; border: 1px solid @curveTileChosen; border-radius:8px;";

} // namespace

PageAdvancedT2ISubWidget::PageAdvancedT2ISubWidget(QWidget* parent) : PropertyContentWidgetBase(parent)
{
    // Must be filled before SetupContentUI runs, because the style page makes one cell for each
    // entry. Row 0 gets a name alone.
    for (int row = 0; row < static_cast<int>(std::size(kStyleNames)); ++row) {
        if (row == 0)
            m_styles.append({tr(kStyleNames[row]), {}, {}, {}, {}});
        else
            m_styles.append({tr(kStyleNames[row]), {}, kSubjectTemplate, tr(kStyleNames[row]), kNegativePrompt});
    }
    // SetupContentUI is an argument here, so the whole content, including its first retranslateUi,
    // is finished before the body of SetupUI starts.
    SetupUI(SetupContentUI(), tr("开始生成"));
    // Needs m_prompt, which the content has just created.
    SetupRefMentionPopup();
    // Needs the style pictures, the tile and its caption, so it follows the content. It gives the
    // form its starting choice, no style.
    onStyleClicked(0);
    // Connected only now: filling the model box inside SetupContentUI already moves its index from
    // -1 to 0, at a moment when the quality and ratio buttons that onModelChanged touches do not
    // exist yet.
    connect(m_model, &QComboBox::currentIndexChanged, this, &PageAdvancedT2ISubWidget::onModelChanged);
    connect(ProcessButton(), &QPushButton::clicked, this, &PageAdvancedT2ISubWidget::onProcess);
    // The ratio page is the first one shown.
    Q_EMIT m_tabs[1]->clicked();
}

QWidget* PageAdvancedT2ISubWidget::SetupContentUI()
{
    auto* content = new QWidget();
    content->setObjectName("adv_t2i_content");
    auto* column = new QVBoxLayout(content);
    column->setSpacing(12);

    auto* input = new QWidget(content);
    input->setObjectName("inputWidget");
    input->setFixedHeight(220);
    Theme::SetStyle(input, "#inputWidget { background: @button; border-radius: 8px; }");
    auto* inputColumn = new QVBoxLayout(input);
    inputColumn->setContentsMargins(4, 6, 4, 6);
    inputColumn->setSpacing(6);
    m_prompt = new U7TextEdit(input);
    m_prompt->setObjectName("mTextEdit");
    // The prompt is read back as plain text, so pasted formatting would be shown but never sent.
    m_prompt->setAcceptRichText(false);
    m_prompt->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    Theme::SetStyle(m_prompt, "QTextEdit { background: transparent; border: none; color: @softText;"
                              " font-size: 12px; padding: 0px; }");
    inputColumn->addWidget(m_prompt);
    m_referenceRow = new QHBoxLayout();
    m_referenceRow->setContentsMargins(0, 0, 0, 0);
    m_referenceRow->setSpacing(8);
    m_styleTile = new ClickableLabel(input);
    m_styleTile->setObjectName("mScriptBtn");
    m_styleTile->setFixedSize(kTile, kTile);
    m_styleTile->setAlignment(Qt::AlignCenter);
    Theme::SetStyle(m_styleTile, "#mScriptBtn { background-color: transparent; border: 1px solid @accent;"
                                 " border-radius: 6px; color: @text; font-size: 12px; }");
    // A child of the tile and not a neighbour in the row, so that it lies over the lower part of
    // the style picture.
    m_styleCaption = new QLabel(m_styleTile);
    m_styleCaption->setGeometry(0, kTile * 2 / 3, kTile, kTile / 3);
    m_styleCaption->setAlignment(Qt::AlignCenter);
    // Lets clicks on the caption reach the tile below it.
    m_styleCaption->setAttribute(Qt::WA_TransparentForMouseEvents);
    Theme::SetStyle(m_styleCaption,
                    "QLabel { background-color: transparent; color: @text; font-size: 11px; border: none; }");
    m_referenceRow->addWidget(m_styleTile);
    m_upload = new QPushButton(input);
    m_upload->setObjectName("mTitleBtn");
    m_upload->setCheckable(true);
    m_upload->setFixedSize(kTile, kTile);
    m_upload->setIcon(QIcon(":/icon/resources/icon/SelectImage2x.png"));
    m_upload->setIconSize({28, 28});
    Theme::SetStyle(m_upload, "QPushButton { background: transparent; border: 1px solid @line; border-radius: 6px; }"
                              "QPushButton:checked { border-color: @accent; background: rgba(85, 82, 255, 0.12); }");
    connect(m_upload, &QPushButton::clicked, this, &PageAdvancedT2ISubWidget::onUploadImage);
    m_referenceRow->addWidget(m_upload);
    // Keeps the tiles to the left. Reference tiles are inserted at a position counted from the
    // style tile, so the upload button and this stretch move right as pictures are added.
    m_referenceRow->addStretch();
    inputColumn->addLayout(m_referenceRow);
    column->addWidget(input);

    auto* modelSection = new QVBoxLayout();
    modelSection->setSpacing(8);
    m_modelLabel = SectionLabel({}, "adv_t2i_subtle_text", content);
    modelSection->addWidget(m_modelLabel);
    auto* modelRow = new QHBoxLayout();
    modelRow->setSpacing(8);
    m_model = new DarkComboBox(content);
    m_model->setObjectName("adv_t2i_combo");
    m_model->setMinimumWidth(116);
    // Three nameless entries, which retranslateUi names by index; setItemText can only name an
    // entry that exists.
    m_model->addItems({{}, {}, {}});
    modelRow->addWidget(m_model);
    m_parse = new QPushButton(content);
    m_parse->setObjectName("adv_t2i_btn");
    m_parse->setMinimumWidth(104);
    Theme::SetStyle(m_parse, "QPushButton { background: @control; border: 1px solid @outline; border-radius: 4px;"
                             " color: @text; font-size: 12px; padding: 4px 8px; }"
                             "QPushButton:hover { background: @hover; }");
    connect(m_parse, &QPushButton::clicked, this, &PageAdvancedT2ISubWidget::onParseImage);
    modelRow->addWidget(m_parse);
    m_translate = new QPushButton(content);
    m_translate->setObjectName("adv_t2i_translate");
    m_translate->setFixedSize(26, 26);
    m_translate->setIcon(QIcon(":/icon/resources/icon/pictureAgent/Trans.png"));
    m_translate->setIconSize({26, 26});
    Theme::SetStyle(m_translate, "QPushButton { background: transparent; border: none; }"
                                 "QPushButton:hover { background: @control; }");
    connect(m_translate, &QPushButton::clicked, this, &PageAdvancedT2ISubWidget::onTransPrompt);
    modelRow->addWidget(m_translate);
    modelRow->addStretch();
    modelSection->addLayout(modelRow);
    column->addLayout(modelSection);

    auto* tabRow = new QHBoxLayout();
    tabRow->setSpacing(8);
    m_tabPages = new QStackedWidget(content);
    m_tabPages->setObjectName("stackedWidget");
    m_tabPages->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // A braced list is evaluated from left to right, so the pages are built and added as style,
    // ratio, prompt guide. m_tabs follows the same order, and retranslateUi and the constructor
    // rely on it when they use tabs 0, 1 and 2.
    for (QWidget* page : {SetupStyleUI(), SetupRatioUI(), SetupPromptUI()}) {
        auto* tab = new QPushButton(content);
        tab->setFixedSize(90, 22);
        tab->setCursor(Qt::PointingHandCursor);
        m_tabs << tab;
        tabRow->addWidget(tab);
        m_tabPages->addWidget(page);
        // The tab and the page are captured as a pair of pointers, so a click does not depend on
        // an index. The constructor emits this same signal to open the first page, which sets both
        // the page and the tab colours.
        connect(tab, &QPushButton::clicked, this, [this, tab, page] {
            m_tabPages->setCurrentWidget(page);
            updateButtonStyle(tab);
        });
    }
    tabRow->addStretch();
    column->addLayout(tabRow);
    column->addWidget(m_tabPages);
    column->addStretch();
    // Comes last because it touches widgets of all three pages, and these exist only after the
    // loop above.
    retranslateUi();
    return content;
}

// The page has no parent here; the stacked widget takes it over when SetupContentUI adds it. The
// other two page builders work in the same way.
QWidget* PageAdvancedT2ISubWidget::SetupRatioUI()
{
    auto* page = new QWidget();
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(8, 4, 8, 0);
    column->setSpacing(18);

    m_qualityLabel = SectionLabel({}, "adv_t2i_section_title", page);
    column->addWidget(m_qualityLabel);
    auto* qualityRow = new QHBoxLayout();
    qualityRow->setSpacing(20);
    const QString optionStyle = "QPushButton { background: @control; border: 1px solid @outline; border-radius: 6px;"
                                " padding: 4px 12px; color: @mutedText; font-size: 12px; }"
                                "QPushButton:checked { background: @raised; border-color: @focus; color: @text; }";
    // Loops over the addresses of the members, so each pass both creates a button and stores it in
    // its member.
    for (QPushButton** button : {&m_standard, &m_high}) {
        *button = new QPushButton(page);
        (*button)->setObjectName("adv_t2i_option_btn");
        (*button)->setCheckable(true);
        (*button)->setAutoExclusive(true);
        Theme::SetStyle(*button, optionStyle);
        qualityRow->addWidget(*button);
    }
    // Together with hiding the other button, this is the state for the model at index 0.
    // onModelChanged is not run at the start, so the two have to agree.
    m_high->setChecked(true);
    m_standard->hide();
    qualityRow->addSpacing(24);
    qualityRow->addStretch();
    column->addLayout(qualityRow);

    m_ratioLabel = SectionLabel({}, "adv_t2i_section_title", page);
    column->addWidget(m_ratioLabel);
    auto* ratioBox = new QWidget(page);
    auto* flow = new FlowLayout(ratioBox);
    flow->setHorizontalSpacing(10);
    flow->setVerticalSpacing(10);
    flow->setContentsMargins(0, 0, 0, 0);
    m_ratios = new QButtonGroup(this);
    m_ratios->setExclusive(true);
    // The loop index becomes the button id, which lets onModelChanged find a ratio by its place in
    // kRatios.
    for (int id = 0; id < static_cast<int>(std::size(kRatios)); ++id) {
        auto* button = new AspectRatioButton(kRatios[id], ratioBox);
        Theme::SetStyle(button, "QPushButton { background: @control; border: 1px solid @outline; border-radius: 6px;"
                                " padding: 8px 16px; color: @mutedText; font-size: 14px; }"
                                "QPushButton:hover { background: @hover; }"
                                "QPushButton:checked { background: @raised; border-color: @focus; color: @text; }");
        m_ratios->addButton(button, id);
        flow->addWidget(button);
    }
    // Button 4 is "16:9". With one button checked, the exclusive group keeps the user from
    // clearing it, so a ratio stays chosen.
    m_ratios->button(4)->setChecked(true);
    column->addWidget(ratioBox);

    m_countLabel = SectionLabel({}, "adv_t2i_section_title", page);
    column->addWidget(m_countLabel);
    m_count = new DarkComboBox(page);
    // onProcess turns the chosen text into the count with toInt(), so the entries have to stay
    // bare numbers and are not translated.
    m_count->addItems({"1", "2", "3", "4"});
    m_count->setMinimumWidth(116);
    auto* countRow = new QHBoxLayout();
    countRow->addWidget(m_count);
    countRow->addStretch();
    column->addLayout(countRow);
    column->addStretch();
    return page;
}

QWidget* PageAdvancedT2ISubWidget::SetupStyleUI()
{
    auto* page = new QWidget();
    auto* flow = new FlowLayout(page, true);
    flow->setAnimation(250, QEasingCurve::OutQuad);
    flow->setContentsMargins(10, 10, 10, 10);
    flow->setVerticalSpacing(20);
    flow->setHorizontalSpacing(10);
    // Appends one picture and one name for each style, so an index into m_stylePictures or
    // m_styleNames is also the row in m_styles. onStyleClicked and retranslateUi depend on that.
    for (int row = 0; row < m_styles.size(); ++row) {
        auto* cell = new QWidget(page);
        auto* cellColumn = new QVBoxLayout(cell);
        cellColumn->setContentsMargins(0, 0, 0, 0);
        auto* picture = new ClickableLabel(cell);
        picture->setFixedSize(kStylePicture, kStylePicture);
        picture->setScaledContents(true);
        picture->setAlignment(Qt::AlignCenter);
        QPixmap rounded =
            U7PixmapUtil::CreateRoundedPixmap(QPixmap(StylePicture(row)), {kStylePicture, kStylePicture}, 8);
        // A style whose picture file cannot be loaded still gets a cell, with the "no style"
        // picture in place of its own.
        if (rounded.isNull())
            rounded = QPixmap(kNoStylePicture);
        picture->setPixmap(rounded.scaled(picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        // The row is captured by value; a reference to the loop variable would be dead by the time
        // of a click.
        connect(picture, &ClickableLabel::clicked, this, [this, row] { onStyleClicked(row); });
        auto* name = new QLabel(styleDisplayName(row), cell);
        name->setAlignment(Qt::AlignCenter);
        Theme::SetStyle(name, "QLabel { color: @softText; background-color: transparent; font-size: 14px; }");
        cellColumn->addWidget(picture);
        cellColumn->addWidget(name);
        flow->addWidget(cell);
        m_stylePictures << picture;
        m_styleNames << name;
    }
    return page;
}

// Gives an empty string for a row outside the list, so callers need no range check of their own.
QString PageAdvancedT2ISubWidget::styleDisplayName(int row) const
{
    return row >= 0 && row < m_styles.size() ? tr(m_styles[row].name.toUtf8().constData()) : QString();
}

// Under the picture in the style page the short name of row 0 is enough; alone on the tile it
// needs the longer wording.
QString PageAdvancedT2ISubWidget::styleButtonCaption(int row) const
{
    return row == 0 ? tr("无风格") : styleDisplayName(row);
}

// Restyles all the pictures and not just the old and the new one, so it needs no memory of the
// previous choice and one picture ends up marked. The row is remembered for onProcess and for the
// caption after a language change.
void PageAdvancedT2ISubWidget::onStyleClicked(int row)
{
    for (int each = 0; each < m_stylePictures.size(); ++each)
        Theme::SetStyle(m_stylePictures[each], each == row ? kSelectedPicture : kNormalPicture);
    m_selectedStyle = row;
    m_styleTile->setPixmap(
        QPixmap(StylePicture(row)).scaled(m_styleTile->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_styleCaption->setText(styleButtonCaption(row));
    m_styleCaption->raise();
}

void PageAdvancedT2ISubWidget::updateButtonStyle(QPushButton* button)
{
    for (QPushButton* tab : m_tabs)
        Theme::SetStyle(tab, tab == button ? kSelectedTab : kNormalTab);
}

// Runs first at the end of SetupContentUI and can be run again at any time after that: it replaces
// texts and keeps the choices made. Text that the user typed is left alone.
void PageAdvancedT2ISubWidget::retranslateUi()
{
    m_prompt->setPlaceholderText(tr("请输入图片生成提示词，输入 @ 可引用已上传的参考图"));
    m_modelLabel->setText(tr("模型设置"));
    // Renaming the current entry must not reach listeners as if the user had chosen a model.
    const QSignalBlocker quiet(m_model);
    m_model->setItemText(0, tr("豆包Seedream 5.0 Lite"));
    m_model->setItemText(1, tr("千问Image 2.0 Pro"));
    m_model->setItemText(kOwnModel, tr("Veldra"));
    m_tabs[0]->setText(tr("风格"));
    m_tabs[1]->setText(tr("画面比例"));
    m_tabs[2]->setText(tr("提示词引导"));
    m_parse->setText(tr("一键解析"));
    // Bounded by the labels that were made, so kGuideLabels must have at least as many entries as
    // the guide page has rows.
    for (int row = 0; row < m_guideLabels.size(); ++row)
        m_guideLabels[row]->setText(tr(kGuideLabels[row]));
    m_subject->setPlaceholderText(tr("输入，例如一个人"));
    m_scene->setPlaceholderText(tr("输入，例如一片广袤的森林"));
    m_mood->setPlaceholderText(tr("输入，例如兴高采烈"));
    m_compose->setText(tr("生成提示词"));
    retranslateComboOptions();
    m_qualityLabel->setText(tr("图像质量"));
    m_standard->setText(tr("480P"));
    m_high->setText(tr("高清2k"));
    m_ratioLabel->setText(tr("图片比例"));
    m_countLabel->setText(tr("图片数量"));
    for (int row = 0; row < m_styleNames.size(); ++row)
        m_styleNames[row]->setText(styleDisplayName(row));
    m_styleCaption->setText(styleButtonCaption(m_selectedStyle));
    // The first call comes before SetupUI has been entered, so the button may not be there yet.
    if (ProcessButton())
        ProcessButton()->setText(tr("开始生成"));
}

bool PageAdvancedT2ISubWidget::IsOwnModel() const
{
    return m_model->currentIndex() == kOwnModel;
}

// Brings the form in line with what the chosen model can take. Uploaded pictures are only disabled
// for kOwnModel, not removed, so they are usable again after switching back; onProcess leaves them
// out in the meantime.
void PageAdvancedT2ISubWidget::onModelChanged(int index)
{
    const bool own = index == kOwnModel;
    // The order of the condition matters: the exchange runs only for kOwnModel, so choosing
    // another model does not use up the notice. Once shown, it stays away.
    if (own && std::exchange(m_ownModelNoticePending, false))
        Prompts::Information(this, tr("提示"), tr("注意：'Veldra'生成模式只支持文生图，不支持上传的参考图"));
    m_standard->setVisible(own);
    m_high->setVisible(!own);
    m_upload->setEnabled(!own);
    for (ImagePreviewItem2* tile : m_references)
        tile->setEnabled(!own);
    if (m_mentionPopup)
        m_mentionPopup->Update();
    QAbstractButton* wide = m_ratios->button(kWideRatio);
    // A hidden ratio cannot be unchecked by the user, so it must not stay the one that is sent.
    if (wide->isChecked() && (own || index == 0))
        m_ratios->button(4)->setChecked(true);
    wide->setVisible(!own);
}

// Takes a selection whole or not at all: if the pictures held and the ones chosen together pass
// kReferenceLimit, none is added and the user is told the limit.
void PageAdvancedT2ISubWidget::onUploadImage()
{
    const QStringList files = U7FileTimeUtil::selectImages(this, "*.png *.jpg *.jpeg");
    if (files.isEmpty())
        return;
    if (m_references.size() + files.size() > kReferenceLimit) {
        Prompts::Information(this, tr("图片超出上限"), tr("上传图片总数量不能超过%1张").arg(kReferenceLimit));
        return;
    }
    for (const QString& file : files) {
        auto* tile = new ImagePreviewItem2();
        tile->SetImageFile(file);
        tile->setFixedSize(kTile, kTile);
        tile->Resize(kTile, kTile);
        // An empty path means that the tile has lost its picture, and the tile then leaves the
        // form. Capturing the raw pointer works because the tile itself is the sender and so still
        // exists when the signal arrives.
        connect(tile, &PreviewTile::imageChanged, this, [this, tile](const QString& path) {
            if (path.isEmpty())
                RemoveReference(tile);
        });
        // After the style tile and the tiles before it.
        m_referenceRow->insertWidget(static_cast<int>(m_references.size()) + 1, tile);
        m_references << tile;
    }
    // A full row hides the button; RemoveReference brings it back, as one removal frees a place.
    m_upload->setVisible(m_references.size() < kReferenceLimit);
    if (m_mentionPopup)
        m_mentionPopup->Update();
}

// Runs inside a signal of the very tile it removes, so the tile may only be deleted later, once
// control is back in the event loop. Clearing the parent takes it off the form at once.
void PageAdvancedT2ISubWidget::RemoveReference(ImagePreviewItem2* tile)
{
    m_references.removeOne(tile);
    m_referenceRow->removeWidget(tile);
    tile->setParent(nullptr);
    tile->deleteLater();
    m_upload->show();
    // The tiles behind the removed one move up a number: with the first of three gone, the former
    // second is now picture 1. The popup has to offer the new numbers.
    if (m_mentionPopup)
        m_mentionPopup->Update();
}

// In the order of upload, which is also the numbering of the mentions: "@图片2" means the second
// path of this list.
QList<QString> PageAdvancedT2ISubWidget::ReferencePaths() const
{
    QList<QString> paths;
    for (const ImagePreviewItem2* tile : m_references)
        paths << tile->ImageFile();
    return paths;
}

// Checks everything that can stop a generation before it builds the task, so a refused click uses
// no id and leaves the result page alone. The additions to the prompt are made on a copy; the text
// box keeps what the user wrote.
void PageAdvancedT2ISubWidget::onProcess()
{
    if (!AcceptProcessClick())
        return;
    QString prompt = m_prompt->toPlainText().trimmed();
    if (prompt.isEmpty()) {
        Prompts::Information(this, tr("请输入提示词"), tr("请先输入想要生成的图片描述"));
        return;
    }
    // Mentions made in the English interface reach the service in their Chinese form.
    prompt.replace("@Image ", "@图片");
    // Row 0 adds nothing. With the interface in Chinese, row 3 appends "。生成图片的风格是国风水墨。" to the
    // prompt.
    if (m_selectedStyle > 0 && m_selectedStyle < m_styles.size())
        prompt += "。生成图片的风格是" + m_styles[m_selectedStyle].name + "。";
    // An empty token means there is no login to submit with, so the click ends here without a
    // task.
    const QString token = U7VideoApp::GetU7VideoApp()->GetUserTokenWithTryLogin();
    if (token.isEmpty())
        return;

    const QList<QString> references = IsOwnModel() ? QList<QString>() : ReferencePaths();
    const int count = m_count->currentText().toInt();
    // With no checked button the cast gives null, and kDefaultRatio takes over.
    const auto* checked = dynamic_cast<const AspectRatioButton*>(m_ratios->checkedButton());
    const QString ratio = checked ? checked->ratio() : QString(kDefaultRatio);
    std::pair<int, int> size = PictureAgent2Util::GetResolution(ratio);

    // Made without a parent and handed on through transferTask at the end; the form keeps no
    // pointer to it.
    auto* task = new BackgroundT2ITask(kIdPrefix + QString::number(mGenId++));
    task->setReferenceImages(references);
    task->setSettings(prompt, count, size);
    const int model = m_model->currentIndex();
    // Each index below kOwnModel needs its entry in kModelIds. The model at kOwnModel has none and
    // goes by the text shown in the box.
    task->setModelName(model < kOwnModel ? QString(kModelIds[model]) : m_model->currentText());
    task->setAspectRatio(ratio);
    // The results are shown first, which asks for their history page; the list starts the task after that page.
    Q_EMIT switchToResult();
    Q_EMIT transferTask(task);
}

// The order of the AddSubPage calls fixes the page numbers that retranslateSubPageTitles uses.
// Both signals are emitted and received on the GUI thread, so the slots run directly and in the
// order of emission.
PageAdvancedT2IWidget::PageAdvancedT2IWidget(QWidget* parent)
    : PageAIWidgetBase(parent), m_content(new PageAdvancedT2ISubWidget()), m_results(new AdvancedT2IResultWidget())
{
    AddSubPage(tr("生成图片"), m_content);
    AddSubPage(tr("生成结果"), m_results);
    connect(m_content, &PageAdvancedT2ISubWidget::switchToResult, this, &PageAdvancedT2IWidget::onSwitchToResult);
    connect(m_content, &PageAdvancedT2ISubWidget::transferTask, m_results, &AdvancedT2IResultWidget::onTransferTask);
}

// Child widgets are destroyed by the QWidget base after this body, so the result list is still
// whole when it is cleared here.
PageAdvancedT2IWidget::~PageAdvancedT2IWidget()
{
    m_results->ClearResult();
}

void PageAdvancedT2IWidget::retranslateSubPageTitles()
{
    setSubPageTitle(0, tr("生成图片"));
    setSubPageTitle(1, tr("生成结果"));
}

void PageAdvancedT2IWidget::onSwitchToResult()
{
    SwitchToSubPage(m_results);
}

// Builds the guide whose fields genPrompt joins into a prompt. The combo boxes stay empty here and
// are filled by retranslateComboOptions, which runs with the first retranslateUi.
QWidget* PageAdvancedT2ISubWidget::SetupPromptUI()
{
    auto* page = new QWidget();
    auto* column = new QVBoxLayout(page);
    column->setSpacing(6);
    // Also appends the label to m_guideLabels, so the order of the calls decides which caption a
    // row gets.
    const auto addRow = [&](QWidget* field) {
        auto* row = new QHBoxLayout();
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        auto* label = new QLabel(page);
        label->setFixedWidth(72);
        Theme::SetStyle(label, "QLabel { color: @softText; font-size: 12px; }");
        m_guideLabels << label;
        row->addWidget(label);
        row->addWidget(field);
        column->addLayout(row);
    };
    const auto lineEdit = [&](const char* name) {
        auto* edit = new QLineEdit(page);
        edit->setObjectName(name);
        edit->setMinimumHeight(26);
        Theme::SetStyle(edit, "QLineEdit { background: @button; border: none; border-radius: 4px; color: @text;"
                              " font-size: 12px; padding: 0 6px; }");
        return edit;
    };
    const auto combo = [&] {
        auto* box = new DarkComboBox(page);
        box->setObjectName("adv_t2i_combo");
        box->setMinimumWidth(130);
        return box;
    };
    m_subject = lineEdit("adv_t2i_subject");
    m_scene = lineEdit("adv_t2i_edit");
    m_camera = combo();
    m_mood = lineEdit("adv_t2i_edit");
    m_shot = combo();
    m_view = combo();
    // The type is written out because the fields are line edits and combo boxes, from which no
    // common element type can be deduced. Moving a field here means moving its caption in
    // kGuideLabels.
    for (QWidget* field : std::initializer_list<QWidget*>{m_subject, m_scene, m_camera, m_mood, m_shot, m_view})
        addRow(field);
    auto* buttonRow = new QHBoxLayout();
    buttonRow->addStretch();
    m_compose = new QPushButton(page);
    m_compose->setFixedSize(112, 24);
    Theme::SetStyle(m_compose, "QPushButton { color: @text; background: @accent; border: 1px solid @accent;"
                               " border-radius: 4px; }");
    connect(m_compose, &QPushButton::clicked, this, &PageAdvancedT2ISubWidget::genPrompt);
    buttonRow->addWidget(m_compose);
    column->addLayout(buttonRow);
    column->addStretch();
    return page;
}

void PageAdvancedT2ISubWidget::retranslateComboOptions()
{
    FillOptions(m_camera, kCameraOptions);
    FillOptions(m_view, kViewOptions);
    FillOptions(m_shot, kShotOptions);
}

// Only the subject is required; an empty scene or mood is left out, while the three combo boxes
// have a choice from the start. With the subject "猫" and nothing else touched, a Chinese interface
// gives "请根据下列内容生成图片。主体：猫。机位：平视。景别：远景/大全景。视角：第一人称主观视角。"
void PageAdvancedT2ISubWidget::genPrompt()
{
    if (m_subject->text().isEmpty()) {
        Prompts::Information(this, tr("缺少主体"), tr("请输入主体描述"));
        return;
    }
    QString prompt = "请根据下列内容生成图片。主体：" + m_subject->text() + "。";
    if (!m_scene->text().isEmpty())
        prompt += "场景环境：" + m_scene->text() + "。";
    if (!m_mood->text().isEmpty())
        prompt += "情绪氛围：" + m_mood->text() + "。";
    prompt += "机位：" + m_camera->currentText() + "。";
    prompt += "景别：" + m_shot->currentText() + "。";
    prompt += "视角：" + m_view->currentText() + "。";
    // Replaces whatever the prompt box held. Nothing is sent yet; the user can still edit the text
    // before generating.
    m_prompt->setPlainText(prompt);
}

// Asks the service to describe the first reference picture and puts the answer into the prompt
// box. Further pictures are not analysed, so with more than one the user is asked first.
void PageAdvancedT2ISubWidget::onParseImage()
{
    const QList<QString> paths = ReferencePaths();
    if (paths.isEmpty()) {
        Prompts::Information(this, tr("缺少图片"), tr("请上传一张图片，然后解析图片内容"));
        return;
    }
    if (paths.size() > 1 && !Prompts::Question(this, tr("已上传多张图片"), tr("是否使用第一张图片进行解析？")))
        return;
    const QString token = U7VideoApp::GetU7VideoApp()->GetUserTokenWithTryLogin();
    // One analysis at a time: a second one would save the progress text as the user's prompt.
    if (token.isEmpty() || m_analysing)
        return;
    // Kept for onAnalysisRefused, and taken before the progress text overwrites the box.
    m_promptBeforeAnalysis = m_prompt->toPlainText();
    const bool asked = U7VideoApp::GetU7VideoApp()->PictureTexts().PromptOf(
        paths.first(), token, this, [this](const cloud::AsyncAnswer<QString>& answer) {
            if (answer.LoginExpired())
                onAnalysisRefused(answer.code);
            else
                onImageToPromptFinished(answer.code, answer.message, answer.record);
        });
    // Nothing would answer a request that did not go out: the prompt stays as it was.
    if (!asked)
        return;
    // Set only after the request has gone out, so the answer has to arrive after PromptOf has
    // returned: both handlers ignore an answer that finds this flag false.
    m_analysing = true;
    m_prompt->setPlainText(tr("图片解析中..."));
    // The answer will replace the whole text, so typing is blocked until then. Both handlers
    // unlock the box.
    m_prompt->setReadOnly(true);
}

void PageAdvancedT2ISubWidget::onImageToPromptFinished(int code, const QString& message, const QString& prompt)
{
    // Tests and clears the flag in one step, so an answer with no analysis running changes
    // nothing.
    if (!std::exchange(m_analysing, false))
        return;
    m_prompt->setReadOnly(false);
    m_prompt->setPlainText(code == 0 ? prompt : tr("图片解析失败: %1").arg(message));
}

// An expired login is no result of the analysis, so the box goes back to the prompt from before
// it, and the user loses nothing. Other codes, or a call with no analysis running, are ignored.
void PageAdvancedT2ISubWidget::onAnalysisRefused(int code)
{
    if (!m_analysing || !cloud::IsLoginExpired(code))
        return;
    m_analysing = false;
    m_prompt->setReadOnly(false);
    m_prompt->setPlainText(m_promptBeforeAnalysis);
}

void PageAdvancedT2ISubWidget::onTransPrompt()
{
    const QString text = m_prompt->toPlainText();
    if (text.isEmpty())
        return;
    // Chinese text goes to English and anything else to Chinese, so pressing the button again on
    // the result translates it back.
    const QString target = U7StringUtility::CheckStringLanguage(text) == u"zh" ? "en" : "zh";
    // The first function works on its own copies of the text and the target and touches no widget;
    // the prompt box is written only by the second one, which receives the result.
    m_translations.Run([text, target] { return U7VideoApp::GetU7VideoApp()->Translate({text}, "auto", target); },
                       [this](const QStringList& translated) {
                           // A failed translation gives nothing back; the user's prompt stays.
                           const QString joined = translated.join(QString());
                           if (joined.isEmpty()) {
                               Prompts::Warning(this, tr("翻译失败"), tr("翻译失败，请稍后重试"));
                               return;
                           }
                           m_prompt->setPlainText(joined);
                       });
}

// The popup gets functions and not a finished list, so it sees the pictures and the language as
// they are at the moment it asks.
void PageAdvancedT2ISubWidget::SetupRefMentionPopup()
{
    m_mentionPopup = new MentionPopup(m_prompt, this,
                                      {.candidates = [this] { return MentionCandidates(); },
                                       .noneText = [] { return tr("请先上传参考图"); },
                                       .enabled = [this] { return refMentionEnabled(); }});
}

// Numbers start at 1: the picture at index 2 is offered as "图片3" and inserted as "@图片3 ", where
// the space ends the number. A translation of the mention has to begin with "@Image ", the only
// other form that onProcess turns back into the Chinese one.
QList<MentionPopup::Candidate> PageAdvancedT2ISubWidget::MentionCandidates() const
{
    QList<MentionPopup::Candidate> candidates;
    for (int index = 0; index < m_references.size(); ++index) {
        const QString path = m_references[index]->ImageFile();
        // The thumbnail is read from disk only when the popup calls for it, and from a copy of the
        // path, so it does not need the tile. The opened file is a temporary that lives until
        // read() has finished.
        candidates.append({.label = tr("图片%1").arg(index + 1),
                           .path = path,
                           .mention = tr("@图片%1 ").arg(index + 1),
                           .thumbnail = [path] { return QImageReader(platform::OpenForReading(path).get()).read(); }});
    }
    return candidates;
}
