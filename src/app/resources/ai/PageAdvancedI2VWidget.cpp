/*
 * Builds the form that turns product pictures and a description into a video request, and the
 * three-tab page that holds it beside the examples and the results. The form's cards keep their
 * choices in `selectedRatio`, `selectedLength` and `selectedPrompt`, and the tab buttons repeat
 * ratio and length as text. A press on the process button checks the prompt, obtains a token,
 * uploads any pictures and hands the request to the results widget, while a signal brings the
 * results tab to the front. The prompt itself can be rewritten by a background task or filled in
 * by a guide dialog.
 */
#include "resources/ai/PageAdvancedI2VWidget.h"

#include "api/Deployment.h"
#include "foundation/BackgroundTaskManager.h"
#include "kit/Prompts.h"
#include "kit/SingleDirectionScrollArea.h"
#include "kit/Theme.h"
#include "resources/ai/AiTextToVideoResultWidget.h"
#include "resources/ai/PageI2VExampleWidget.h"
#include "resources/ai/PromptGuideDialog.h"
#include "resources/ai/SceneDocDataUtil.h"
#include "resources/ai/TextService.h"
#include "shell/U7FileTimeUtil.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/ClickableWidget.h"
#include "shell/controls/ImagePreviewItem.h"
#include "shell/controls/LoadingWidget.h"
#include "shell/controls/U7ProcessPushButton.h"
#include "shell/controls/U7TextEdit.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QDebug>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>

namespace {

// Seconds, used when the deployment setting yields no usable length.
constexpr int kDefaultLength = 8;
constexpr char kModel[] = "Sora2_Std";
// Passed twice in each submit, with or without pictures; uploaded pictures travel as a separate
// list of ids.
constexpr char kNoImage[] = "NoImage";
constexpr QSize kTileSize{90, 120};

// The values index `kRatioRows` and `ratioCards`, and the handlers find the other card as `1 -
// index`, so they must stay 0 and 1 in the order of the table.
enum Ratio { Portrait, Landscape };
// Bound to `kPromptRows` and `promptCards` in the same way, with 0 and 1 swapped by `1 - index`.
enum PromptOption { Optimize, Wizard };

struct RatioRow {
    // Becomes the card's object name, which its style sheet uses as the `#` selector, so it has to
    // be unique and valid there.
    const char* name;
    const char* icon;
    const char* title;
    const char* description;
};

// `QT_TRANSLATE_NOOP` only marks the text for translation and leaves it as it is; the lookup
// happens in `Tr`. The context written here must match the class whose `tr` is used there, or the
// lookup finds nothing.
const RatioRow kRatioRows[] = {
    {"ratio_option_9_16", "📱", "9:16",
     QT_TRANSLATE_NOOP("PageAdvancedI2VSubWidget", "适用于移动端短视频与信息流广告。")},
    {"ratio_option_16_9", "🖥️", "16:9",
     QT_TRANSLATE_NOOP("PageAdvancedI2VSubWidget", "适用于官网首屏、电视广告或桌面端展示。")},
};

struct PromptRow {
    const char* name;
    const char* icon;
    const char* title;
    const char* description;
};

const PromptRow kPromptRows[] = {
    {"prompt_option_optimize", "✏️", QT_TRANSLATE_NOOP("PageAdvancedI2VSubWidget", "优化"),
     QT_TRANSLATE_NOOP("PageAdvancedI2VSubWidget", "改写为标准结构,适合大多数场景")},
    {"prompt_option_wizard", "✈️", QT_TRANSLATE_NOOP("PageAdvancedI2VSubWidget", "向导"),
     QT_TRANSLATE_NOOP("PageAdvancedI2VSubWidget", "AI帮你从零构建视频生成提示词")},
};

constexpr char kTabSelected[] = "QPushButton { background: @accent; border: 1px solid @accent; border-radius: 4px;"
                                " color: @text; font-size: 12px; }";
constexpr char kTabUnselected[] = "QPushButton { background: @line; border: 1px solid @line; border-radius: 4px;"
                                  " color: @text; font-size: 12px; }";
// The leading space separates this rule from the one it is appended to.
constexpr char kHoverAccent[] = " #%1:hover { background: rgba(85, 82, 255, 0.1); border: 1px solid @accent; }";

/// A card's own look, which its labels do not take on.
QString CardStyle(const QString& name, const QString& body, bool hover)
{
    // `body` must end in a semicolon, since the radius follows it directly. For the name "card"
    // and the body "border: none;" this gives "#card { border: none; border-radius: 6px; }".
    QString sheet = QString("#%1 { %2 border-radius: 6px; }").arg(name, body);
    if (hover)
        sheet += QString(kHoverAccent).arg(name);
    return sheet;
}

// Looks the text up at the time of the call, so calling it again after a language change gives the
// new wording of a table entry.
QString Tr(const char* text)
{
    return PageAdvancedI2VSubWidget::tr(text);
}

// For 8 the untranslated result is "8秒/标清".
QString LengthLabel(int seconds)
{
    return PageAdvancedI2VSubWidget::tr("%1秒/标清").arg(seconds);
}

} // namespace

PageAdvancedI2VSubWidget::PageAdvancedI2VSubWidget(QWidget* parent) : PropertyContentWidgetBase(parent)
{
    // The argument is evaluated first, so the whole content, including its first `retranslateUi`,
    // is built before `SetupUI` is entered. The process button is therefore connected only after
    // this call, and `retranslateUi` tests for it before use.
    SetupUI(SetupContentUI(), tr("开始生成"));
    // Found by the object name given in `SetupContentUI`; the two names must change together, as
    // the result is used without a check.
    auto* icon = upload_image->findChild<QLabel*>("upload_icon");
    icon->setPixmap(QPixmap(":/icon/resources/icon/SelectImage2x.png")
                        .scaled(icon->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    connect(upload_image, &ClickableWidget::clicked, this, &PageAdvancedI2VSubWidget::onUploadImage);
    Theme::SetStyle(upload_image,
                    "#upload_image { background: @line; border: 1px solid @cardEdge; border-radius: 6px; }");
    connect(ProcessButton(), &QPushButton::clicked, this, &PageAdvancedI2VSubWidget::onProcess);
}

PageAdvancedI2VSubWidget::~PageAdvancedI2VSubWidget() = default;

// Reads a comma-separated list and drops what is not a positive whole number: "5, 10,x,0" gives 5
// and 10, and an empty setting gives 8 alone. Order and duplicates are kept. The result is never
// empty, which the preselection of the last card and `SelectedLength` rely on.
std::vector<int> PageAdvancedI2VSubWidget::VideoLengths()
{
    std::vector<int> found;
    for (const QString& part : deployment::Value(deployment::Setting::ProductVideoLengths).split(u',')) {
        bool number = false;
        if (const int seconds = part.trimmed().toInt(&number); number && seconds > 0)
            found.push_back(seconds);
    }
    if (found.empty())
        found.push_back(kDefaultLength);
    return found;
}

// Builds the widgets from top to bottom, then fills the option pages, sets the texts and last
// makes the default choices. That order matters, because the choice handlers copy card titles onto
// the tab buttons and would copy blanks if they ran before `retranslateUi`.
QWidget* PageAdvancedI2VSubWidget::SetupContentUI()
{
    contentWidget = new QWidget(this);
    contentWidget->setObjectName("AdvancedImage2Video");
    contentWidget->resize(493, 773);
    auto* verticalLayout_3 = new QVBoxLayout(contentWidget);
    verticalLayout_3->setObjectName("verticalLayout_3");
    const QMargins margins = verticalLayout_3->contentsMargins();
    verticalLayout_3->setContentsMargins(margins.left(), 0, margins.right(), margins.bottom());

    page_single = new QWidget(contentWidget);
    page_single->setObjectName("page_single");
    page_single->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    page_single->setMinimumHeight(204);
    page_single->setMaximumHeight(304);
    page_single->setAttribute(Qt::WA_StyledBackground);
    Theme::SetStyle(page_single, "#page_single { background: @well; border: none; border-radius: 6px; }");
    auto* verticalLayout_8 = new QVBoxLayout(page_single);
    verticalLayout_8->setObjectName("verticalLayout_8");
    verticalLayout_8->setSpacing(12);
    verticalLayout_8->setContentsMargins(12, 12, 12, 12);

    auto* widget_single = new QWidget(page_single);
    widget_single->setObjectName("widget_single");
    widget_single->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    widget_single->setFixedHeight(120);
    widget_single->setAttribute(Qt::WA_StyledBackground);
    Theme::SetStyle(widget_single, "#widget_single { background: @field; border: none; border-radius: 6px; }");
    // The row keeps the panel's width: past what it shows, the pictures scroll sideways inside it (the wheel does
    // it), rather than widen the whole form and push the prompt out of sight.
    auto* rowLayout = new QHBoxLayout(widget_single);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    pictureRow = new SingleDirectionScrollArea(widget_single, Qt::Horizontal);
    pictureRow->setObjectName("picture_row");
    pictureRow->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pictureRow->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    pictureRow->setFixedHeight(kTileSize.height());
    rowLayout->addWidget(pictureRow);
    auto* strip = new QWidget;
    strip->setObjectName("picture_strip");
    horizontalLayout_7 = new QHBoxLayout(strip);
    horizontalLayout_7->setObjectName("horizontalLayout_7");
    horizontalLayout_7->setSpacing(10);
    horizontalLayout_7->setContentsMargins(0, 0, 0, 0);
    // Makes the strip's minimum width follow its contents, so that there is something to scroll.
    // Three pictures and the upload tile need 4 × 90 + 3 × 10 = 390 pixels.
    horizontalLayout_7->setSizeConstraint(QLayout::SetMinimumSize);
    upload_image = new ClickableWidget(strip);
    upload_image->setObjectName("upload_image");
    upload_image->setFixedSize(kTileSize);
    upload_image->setAttribute(Qt::WA_StyledBackground);
    auto* upload_icon = new QLabel(upload_image);
    upload_icon->setObjectName("upload_icon");
    upload_icon->setGeometry(29, 40, 32, 32);
    // The upload tile comes first and the stretch after it; pictures are later inserted in front
    // of both, so the upload tile stays right behind the newest one.
    horizontalLayout_7->addWidget(upload_image);
    horizontalLayout_7->addStretch();
    pictureRow->setWidget(strip);
    verticalLayout_8->addWidget(widget_single);

    textEdit_single = new U7TextEdit(page_single);
    textEdit_single->setObjectName("textEdit_single");
    textEdit_single->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    textEdit_single->setMinimumHeight(60);
    // Pasted formatting is dropped, in keeping with the handlers, which read and write this field
    // as plain text.
    textEdit_single->setAcceptRichText(false);
    Theme::SetStyle(textEdit_single, "QTextEdit { color: @text; background: transparent; border: none;"
                                     " border-radius: 6px; }");
    QPalette palette = textEdit_single->palette();
    palette.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 153));
    textEdit_single->setPalette(palette);
    verticalLayout_8->addWidget(textEdit_single);
    verticalLayout_3->addWidget(page_single);

    auto* options_widget = new QWidget(contentWidget);
    options_widget->setObjectName("options_widget");
    options_widget->setMinimumHeight(30);
    // The buttons sit in no layout, so each gets its place by hand: 80 wide with a gap of 8 puts
    // them at 0, 88, 176 and 264.
    const auto tab = [&](const char* name, int x) {
        auto* button = new QPushButton(options_widget);
        button->setObjectName(name);
        button->setGeometry(x, 0, 80, 22);
        button->setFixedSize(80, 22);
        return button;
    };
    pushButton_ratio = tab("pushButton_ratio", 0);
    pushButton_length = tab("pushButton_length", 88);
    pushButton_count = tab("pushButton_count", 176);
    pushButton_prompt = tab("pushButton_prompt", 264);
    verticalLayout_3->addWidget(options_widget);

    stackedWidget = new QStackedWidget(contentWidget);
    stackedWidget->setObjectName("stackedWidget");
    stackedWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // The order is shared by `optionPages`, the `tabs` array below and the fixed indices 0 to 3 in
    // the four setup methods. Moving one entry means moving it in all of them.
    const char* pageNames[] = {"page_ratio", "page_length", "page_count", "page_prompt"};
    for (std::size_t i = 0; i < optionPages.size(); ++i) {
        optionPages[i] = new QWidget(stackedWidget);
        optionPages[i]->setObjectName(pageNames[i]);
        auto* column = new QVBoxLayout(optionPages[i]);
        column->setSpacing(8);
        column->setContentsMargins(0, 0, 0, 0);
        stackedWidget->addWidget(optionPages[i]);
    }
    verticalLayout_3->addWidget(stackedWidget);

    SetupRatioUI();
    SetupLengthUI();
    SetupCountUI();
    SetupPromptUI();
    const std::array tabs{pushButton_ratio, pushButton_length, pushButton_count, pushButton_prompt};
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        connect(tabs[i], &QPushButton::clicked, this, [this, i, tab = tabs[i]] {
            stackedWidget->setCurrentWidget(optionPages[i]);
            updateButtonStyle(tab);
        });
    }
    // Added only once the cards are in, so that the stretch comes last in each column and pushes
    // the cards to the top.
    for (QWidget* page : optionPages)
        static_cast<QVBoxLayout*>(page->layout())->addStretch();

    retranslateUi();
    onRatioOptionClicked(Portrait);
    // The last configured length is the default: with 5 and 10 offered, index 1 is chosen and the
    // form starts at 10 seconds.
    onLengthOptionClicked(static_cast<int>(lengthCards.size()) - 1);
    countButton->setChecked(true);
    // Called by hand because `setChecked` does not emit `idClicked`, which reports clicks only.
    onCountButtonClicked(1);
    // A simulated click runs the same handler as a real one, so the prompt page is shown and its
    // tab highlighted together.
    pushButton_prompt->click();
    return contentWidget;
}

// Creates a card at the end of `column` and returns pointers to its parts, which belong to their
// Qt parents and not to the caller. Title and description stay blank for the caller or
// `retranslateUi` to fill. With an empty `icon` no icon label is made, and the text block takes
// the full width.
PageAdvancedI2VSubWidget::OptionCard PageAdvancedI2VSubWidget::MakeCard(QVBoxLayout* column, const QString& name,
                                                                        const QString& icon, bool boldTitle)
{
    OptionCard made;
    made.card = new ClickableWidget(column->parentWidget());
    made.card->setObjectName(name);
    made.card->setFixedHeight(60);
    made.card->setAttribute(Qt::WA_StyledBackground);
    made.card->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(made.card);
    row->setSpacing(12);
    row->setContentsMargins(16, 12, 16, 12);
    if (!icon.isEmpty()) {
        made.icon = new QLabel(icon, made.card);
        made.icon->setFixedSize(32, 32);
        made.icon->setAlignment(Qt::AlignCenter);
        Theme::SetStyle(made.icon, "QLabel { font-size: 24px; background: transparent; border: none; }");
        row->addWidget(made.icon);
    }
    auto* block = new QVBoxLayout;
    block->setSpacing(4);
    block->setContentsMargins(0, 0, 0, 0);
    made.title = new QLabel(made.card);
    Theme::SetStyle(made.title, QString("QLabel { color: @text; font-size: 14px; %1 background: transparent;"
                                        " border: none; }")
                                    .arg(boldTitle ? "font-weight: bold;" : ""));
    made.description = new QLabel(made.card);
    Theme::SetStyle(made.description, "QLabel { color: rgba(255, 255, 255, 0.6); font-size: 12px;"
                                      " background: transparent; border: none; }");
    block->addWidget(made.title);
    block->addWidget(made.description);
    row->addLayout(block, 1);
    column->addWidget(made.card);
    return made;
}

void PageAdvancedI2VSubWidget::SetupRatioUI()
{
    auto* column = static_cast<QVBoxLayout*>(optionPages[0]->layout());
    for (std::size_t i = 0; i < ratioCards.size(); ++i) {
        const RatioRow& row = kRatioRows[i];
        ratioCards[i] = MakeCard(column, row.name, QString::fromUtf8(row.icon), true);
        // Set once here, since a ratio such as "9:16" reads the same in every language;
        // `retranslateUi` renews only the descriptions of these cards.
        ratioCards[i].title->setText(row.title);
        connect(ratioCards[i].card, &ClickableWidget::clicked, this,
                [this, i] { onRatioOptionClicked(static_cast<int>(i)); });
    }
    selectedRatio = Portrait;
    updateRatioOptionStyle(Portrait, true);
    updateRatioOptionStyle(Landscape, false);
}

void PageAdvancedI2VSubWidget::SetupLengthUI()
{
    auto* column = static_cast<QVBoxLayout*>(optionPages[1]->layout());
    // Read once per form. `lengths` and `lengthCards` share their indices from here on, so neither
    // may be changed without the other.
    lengths = VideoLengths();
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        OptionCard card = MakeCard(column, "length_option_" + QString::number(i), {}, false);
        card.description->setText("SD");
        lengthCards.push_back(card);
        connect(card.card, &ClickableWidget::clicked, this, [this, i] { onLengthOptionClicked(static_cast<int>(i)); });
    }
}

void PageAdvancedI2VSubWidget::SetupCountUI()
{
    auto* column = static_cast<QVBoxLayout*>(optionPages[2]->layout());
    countGroup = new QButtonGroup(this);
    countButton = new QPushButton("1", optionPages[2]);
    countButton->setObjectName("count_option_1");
    countButton->setCheckable(true);
    countButton->setFixedSize(34, 32);
    Theme::SetStyle(countButton, "QPushButton { background: @field; border: 1px solid @line; border-radius: 2px;"
                                 " color: @text; font-size: 12px; }"
                                 "QPushButton:hover { background: @button; }"
                                 "QPushButton:checked { background: @well; border: 1px solid @accent; }");
    // The button's id is the count itself, so `idClicked` hands 1 straight to
    // `onCountButtonClicked`.
    countGroup->addButton(countButton, 1);
    column->addWidget(countButton, 0, Qt::AlignLeft);
    connect(countGroup, &QButtonGroup::idClicked, this, &PageAdvancedI2VSubWidget::onCountButtonClicked);
}

void PageAdvancedI2VSubWidget::SetupPromptUI()
{
    auto* column = static_cast<QVBoxLayout*>(optionPages[3]->layout());
    for (std::size_t i = 0; i < promptCards.size(); ++i) {
        promptCards[i] = MakeCard(column, kPromptRows[i].name, QString::fromUtf8(kPromptRows[i].icon), true);
        connect(promptCards[i].card, &ClickableWidget::clicked, this,
                [this, i] { onPromptOptionClicked(static_cast<int>(i)); });
    }
    // Set directly instead of through `onPromptOptionClicked`, which would start an optimization
    // or open the dialog.
    selectedPrompt = Optimize;
    updatePromptOptionStyle(Optimize, true);
    updatePromptOptionStyle(Wizard, false);
}

// Runs once while the form is being built and again whenever the texts must change. Card texts are
// renewed before the tab buttons, because the buttons take theirs from the selected cards.
void PageAdvancedI2VSubWidget::retranslateUi()
{
    textEdit_single->setPlaceholderText(
        tr("上传商品图，描述你的商品信息和视频要素（人物、场景、动作等），避免真人或IP形象，"
           "否则会导致生成失败"));
    pushButton_prompt->setText(tr("提示词增强"));
    for (std::size_t i = 0; i < ratioCards.size(); ++i)
        ratioCards[i].description->setText(Tr(kRatioRows[i].description));
    for (std::size_t i = 0; i < lengthCards.size() && i < lengths.size(); ++i)
        lengthCards[i].title->setText(LengthLabel(lengths[i]));
    for (std::size_t i = 0; i < promptCards.size(); ++i) {
        promptCards[i].title->setText(Tr(kPromptRows[i].title));
        promptCards[i].description->setText(Tr(kPromptRows[i].description));
    }
    // The tabs show the choices, which a language change keeps.
    pushButton_ratio->setText(ratioCards[selectedRatio].title->text());
    if (selectedLength < static_cast<int>(lengthCards.size()))
        pushButton_length->setText(lengthCards[selectedLength].title->text());
    // During construction nothing is checked yet and the id is -1, so this is skipped; later it is
    // 1 and the tab text is rebuilt in the new language.
    if (countGroup->checkedId() > 0)
        onCountButtonClicked(countGroup->checkedId());
    if (ProcessButton())
        ProcessButton()->setText(tr("开始生成"));
}

void PageAdvancedI2VSubWidget::updateButtonStyle(QPushButton* selected)
{
    for (QPushButton* button : {pushButton_ratio, pushButton_length, pushButton_count, pushButton_prompt})
        Theme::SetStyle(button, button == selected ? kTabSelected : kTabUnselected);
}

// The two cards differ when not selected: the portrait card keeps its filled background and line
// and has a hover rule of its own, while the landscape card is transparent until the pointer is
// over it. Selected cards get no hover rule, so their look stays put.
void PageAdvancedI2VSubWidget::updateRatioOptionStyle(int index, bool selected)
{
    const QString name = ratioCards[index].card->objectName();
    if (index == Portrait) {
        Theme::SetStyle(ratioCards[index].card,
                        selected
                            ? CardStyle(name, "background: @field; border: 1px solid @accent;", false)
                            : CardStyle(name, "background: @field; border: 1px solid @line;", false) +
                                  QString(" #%1:hover { background: @button; border: 1px solid @accent; }").arg(name));
        return;
    }
    Theme::SetStyle(ratioCards[index].card,
                    selected ? CardStyle(name, "background: rgba(85, 82, 255, 0.15); border: 1px solid @accent;", false)
                             : CardStyle(name, "background: transparent; border: 1px solid transparent;", true));
}

// Also recolours the description, which is a label with its own sheet and is not reached by the
// card's `#name` rule: text colour when selected, accent colour otherwise.
void PageAdvancedI2VSubWidget::updateLengthOptionStyle(int index, bool selected)
{
    const OptionCard& card = lengthCards[index];
    const QString name = card.card->objectName();
    Theme::SetStyle(card.card, selected
                                   ? CardStyle(name, "background: @field; border: 1px solid @line;", false)
                                   : CardStyle(name, "background: transparent; border: 1px solid transparent;", true));
    Theme::SetStyle(card.description, QString("QLabel { color: %1; font-size: 12px; background: transparent;"
                                              " border: none; }")
                                          .arg(selected ? "@text" : "@accent"));
}

void PageAdvancedI2VSubWidget::updatePromptOptionStyle(int index, bool selected)
{
    const QString name = promptCards[index].card->objectName();
    Theme::SetStyle(promptCards[index].card,
                    selected ? CardStyle(name, "background: @field; border: 1px solid @line;", false)
                             : CardStyle(name, "background: @panel; border: 1px solid transparent;", true));
}

void PageAdvancedI2VSubWidget::onRatioOptionClicked(int index)
{
    if (index != Portrait && index != Landscape)
        return;
    selectedRatio = index;
    pushButton_ratio->setText(ratioCards[index].title->text());
    updateRatioOptionStyle(index, true);
    // With two cards the other one is `1 - index`: 0 gives 1 and 1 gives 0. A third ratio would
    // need a loop, as the lengths have.
    updateRatioOptionStyle(1 - index, false);
}

// An index outside the cards changes nothing, which keeps `selectedLength` valid for
// `SelectedLength`. All cards are restyled, since their number comes from the deployment setting.
void PageAdvancedI2VSubWidget::onLengthOptionClicked(int index)
{
    if (index < 0 || index >= static_cast<int>(lengthCards.size()))
        return;
    selectedLength = index;
    pushButton_length->setText(lengthCards[index].title->text());
    for (int i = 0; i < static_cast<int>(lengthCards.size()); ++i)
        updateLengthOptionStyle(i, i == index);
}

void PageAdvancedI2VSubWidget::onCountButtonClicked(int count)
{
    // Shown only: every generation asks for one video.
    pushButton_count->setText(tr("生成%1条").arg(count));
}

int PageAdvancedI2VSubWidget::SelectedLength() const
{
    // Indexes without a check: `lengths` is never empty, and the handler that sets the choice
    // accepts only indices of existing cards.
    return lengths[selectedLength];
}

void PageAdvancedI2VSubWidget::onUploadImage()
{
    const QStringList chosen = U7FileTimeUtil::selectImages(this, {});
    if (chosen.isEmpty())
        return;
    const auto existing = static_cast<qsizetype>(tiles.size());
    // All or nothing: a choice that would pass the limit by even one picture adds none of them,
    // while one that reaches the limit exactly is accepted.
    if (existing + chosen.size() > kMaxPictures) {
        Prompts::Information(this, tr("图片超出上限"),
                             tr("上传图片总数量不能超过%1张。已有图片%2张，新上传图片%3张")
                                 .arg(kMaxPictures)
                                 .arg(existing)
                                 .arg(chosen.size()));
        return;
    }
    addFileList(chosen);
}

// Adds a tile for each path without testing the limit, which `onUploadImage` has done by then. The
// order of `tiles` is the order in the row and also the order of upload.
void PageAdvancedI2VSubWidget::addFileList(const QList<QString>& paths)
{
    for (const QString& path : paths) {
        auto* tile = new ImagePreviewItem2(upload_image->parentWidget());
        tile->setFixedSize(kTileSize);
        tile->Resize(kTileSize.width(), kTileSize.height());
        tile->SetImageFile(path);
        // The number of tiles is the index of the upload tile: with two pictures the third goes in
        // at 2 and moves the upload tile to 3.
        horizontalLayout_7->insertWidget(static_cast<int>(tiles.size()), tile);
        tiles.push_back(tile);
        connect(tile, &ImagePreviewItem2::imageChanged, this, [this, tile](const QString& changed) {
            // Another picture on the tile only changes the tile.
            if (changed.isEmpty())
                removeTile(tile);
        });
    }
    upload_image->setVisible(tiles.size() < kMaxPictures);
    // The newest picture, and the tile for the next, come into view once the row has its new width.
    QTimer::singleShot(0, pictureRow, [row = pictureRow] {
        row->horizontalScrollBar()->setValue(row->horizontalScrollBar()->maximum());
    });
}

// Runs inside a signal of the tile itself, so the tile is hidden at once but deleted only later,
// when its own code has returned. Taking it out of `tiles` first keeps it out of the next upload,
// and the upload tile comes back as there is room again.
void PageAdvancedI2VSubWidget::removeTile(ImagePreviewItem2* tile)
{
    std::erase(tiles, tile);
    horizontalLayout_7->removeWidget(tile);
    tile->hide();
    tile->deleteLater();
    upload_image->setVisible(tiles.size() < kMaxPictures);
}

// Carries out the option as well as selecting it. The highlight moves only at the end, so a
// missing description, a running optimization or a declined question leaves the earlier card
// selected.
void PageAdvancedI2VSubWidget::onPromptOptionClicked(int index)
{
    if (index != Optimize && index != Wizard)
        return;
    const int length = SelectedLength();
    if (index == Optimize) {
        const QString text = textEdit_single->toPlainText();
        if (text.trimmed().isEmpty()) {
            Prompts::Information(this, tr("缺少提示词"), tr("请先输入想要生成视频的商品描述"));
            return;
        }
        // The overlay doubles as the busy flag: while it exists, another press starts no second
        // task. `onPromptOptimizeFinished` clears it on success and failure alike.
        if (optimizing)
            return;
        optimizing = new LoadingWidget(tr("提示词优化中..."), page_single);
        optimizing->setGeometry(0, 0, page_single->width(), page_single->height());
        optimizing->raise();
        optimizing->show();
        auto* task = new ScriptGenerationTask("0");
        // The trimmed text serves only for the test above; the task gets the description as typed,
        // together with the chosen length.
        task->prompt = SceneDocDataUtil::ComposeOptimizePrompt(text, length);
        // Connected before the task starts, so that a quick failure is heard too.
        connect(task, &BackgroundTask::taskFinished, this, &PageAdvancedI2VSubWidget::onPromptOptimizeFinished,
                Qt::QueuedConnection);
        BackgroundTaskManager::GetInstance()->RegisterTask(task);
    } else {
        if (tiles.empty() &&
            !Prompts::Question(this, tr("建议先上传商品图"),
                               tr("上传商品图后，AI可自动识别商品信息。确定要在没有图片的情况下继续吗？"), tr("是"),
                               tr("否")))
            return;
        QPointer dialog = new PromptGuideDialog(this);
        dialog->setWindowModality(Qt::WindowModal);
        // The dialog gets the first picture of the row only, or an empty path when the user goes
        // on without one.
        dialog->imagePath = tiles.empty() ? QString() : tiles.front()->ImageFile();
        dialog->videoLength = length;
        connect(dialog, &PromptGuideDialog::documentConfirmed, this, &PageAdvancedI2VSubWidget::onDocumentUsed);
        // `exec` runs its own event loop, in which this form may be destroyed. The pointer is then
        // null, and no member may be touched afterwards.
        const QPointer self(this);
        dialog->exec();
        if (!self)
            return;
    }
    // Reached however the dialog was closed, so the wizard card becomes selected even if no
    // document was confirmed; the prompt changes only through `onDocumentUsed`.
    selectedPrompt = index;
    updatePromptOptionStyle(index, true);
    updatePromptOptionStyle(1 - index, false);
}

void PageAdvancedI2VSubWidget::onPromptOptimizeFinished(int code, const QString& text, const QVariant& /*result*/)
{
    // The overlay goes before the result is looked at, so the field is free again on both paths
    // and a new optimization can start.
    if (optimizing) {
        optimizing->hide();
        optimizing->setParent(nullptr);
        optimizing->deleteLater();
    }
    optimizing = nullptr;
    // An unusable reply, or none, leaves the user's description as it was.
    OneDocPage page;
    // Two conditions must hold: code 0 from the task and a reply that parses into `page`. The
    // field then receives the text rebuilt from `page`, not the raw reply.
    if (code == 0 && SceneDocDataUtil::ParseDocumentStr(text, page)) {
        textEdit_single->setPlainText(SceneDocDataUtil::DocumentToStr(page));
        return;
    }
    Prompts::Warning(this, tr("优化失败"), tr("提示词优化失败，请稍后重试"));
}

void PageAdvancedI2VSubWidget::onDocumentUsed(const QString& text)
{
    textEdit_single->setPlainText(text);
}

void PageAdvancedI2VSubWidget::onProcess()
{
    if (!AcceptProcessClick())
        return;
    const QString prompt = textEdit_single->toPlainText();
    if (prompt.trimmed().isEmpty()) {
        Prompts::Information(this, tr("请输入提示词"), tr("请先输入想要生成视频的商品描述"));
        return;
    }
    DoGenerate(prompt);
}

// Has to be called before the first generation; without a results widget, `Submit` emits its
// signal and sends nothing.
void PageAdvancedI2VSubWidget::SubmitThrough(GenerationResultWidget* results)
{
    m_results = results;
}

// Obtains the token first and stops without a word if there is none. With no pictures the request
// goes out at once; otherwise it waits in the upload's second function until the ids are there.
void PageAdvancedI2VSubWidget::DoGenerate(const QString& prompt)
{
    U7VideoApp* app = U7VideoApp::GetU7VideoApp();
    const QString token = app->GetUserTokenWithTryLogin(nullptr);
    if (token.isEmpty())
        return;
    // A snapshot of the form, taken before any upload. Changes to prompt, ratio or length while
    // the pictures go up do not affect this request.
    const Request request{.token = token,
                          .prompt = prompt,
                          .ratio = selectedRatio == Portrait ? "9:16" : "16:9",
                          .length = QString::number(SelectedLength())};
    if (tiles.empty()) {
        Submit(request, "FirstLastFrame", {});
        return;
    }
    // Paths are copied out of the tiles, so the upload needs no widget and a tile removed
    // meanwhile does no harm.
    QStringList files;
    for (const ImagePreviewItem2* tile : tiles)
        files << tile->ImageFile();
    // The pictures go up one after another while the page goes on; until they end it says that it is busy and takes
    // no second press.
    const QPointer<QPushButton> start(ProcessButton());
    // Held through a `QPointer` because `page_single` owns the overlay and may delete it first;
    // deleting the resulting null does nothing.
    const QPointer busy(new LoadingWidget(tr("图片上传中..."), page_single));
    busy->setObjectName("uploadingPictures");
    busy->setGeometry(0, 0, page_single->width(), page_single->height());
    busy->raise();
    busy->show();
    if (start)
        start->setEnabled(false);
    // The ids of the pictures that went up, and the first that did not.
    using Uploaded = std::pair<QList<int>, QString>;
    m_uploads.Run(
        [files] {
            Uploaded uploaded;
            for (const QString& path : files) {
                const int id = U7FileTimeUtil::uploadFile(path);
                // An id of zero or below counts as failure and ends the loop. If the second of
                // three files fails, the result holds one id and the second path, and the third is
                // never tried.
                if (id <= 0) {
                    uploaded.second = path;
                    break;
                }
                uploaded.first << id;
            }
            return uploaded;
        },
        [this, busy, start, request](const Uploaded& uploaded) {
            delete busy.data();
            if (start)
                start->setEnabled(true);
            // One failed picture cancels the whole request, including those already uploaded. The
            // tiles and the prompt stay, so the user can press again, which uploads all pictures
            // anew.
            if (const QString& failed = uploaded.second; !failed.isEmpty()) {
                Prompts::Warning(this, tr("参考图上传失败"), tr("图片上传失败：%1").arg(failed));
                return;
            }
            Submit(request, "ReferenceFrame", uploaded.first);
        });
}

void PageAdvancedI2VSubWidget::Submit(const Request& request, const QString& frameMode, const QList<int>& referenceIds)
{
    // Emitted before the submit, so the results tab is already in front when the generation is
    // handed over.
    Q_EMIT switchToResult();
    if (!m_results)
        return;
    // Captures copies, so it can run after this method has returned and `request` is gone.
    m_results->Submit([request, frameMode, referenceIds] {
        U7VideoApp::GetU7VideoApp()->TextToVideoSubmitGenerate(request.token, 1, request.prompt, "TextToVideo", kModel,
                                                               request.length, kNoImage, kNoImage, request.ratio,
                                                               "480p", "realist", frameMode, referenceIds);
    });
}

// The pages are made without a parent and pass to the stack when added. Form and examples share
// one results widget, so both kinds of generation end up on the same tab, and both signals lead
// there.
PageAdvancedI2VWidget::PageAdvancedI2VWidget(QWidget* parent)
    : PageAIWidgetBase(parent),
      m_form(new PageAdvancedI2VSubWidget()),
      m_examples(new PageI2VExampleWidget()),
      m_results(new AII2VResultWidget())
{
    // The order of these calls fixes the indices 0, 1 and 2 that `retranslateSubPageTitles` uses.
    AddSubPage(tr("商品视频"), m_form);
    AddSubPage(tr("商品示例"), m_examples);
    AddSubPage(tr("生成结果"), m_results);
    m_form->SubmitThrough(m_results);
    m_examples->SubmitThrough(m_results);
    connect(m_form, &PageAdvancedI2VSubWidget::switchToResult, this, &PageAdvancedI2VWidget::onSwitchToResult);
    connect(m_examples, &PageI2VExampleWidget::switchToResult, this, &PageAdvancedI2VWidget::onSwitchToResult);
}

PageAdvancedI2VWidget::~PageAdvancedI2VWidget()
{
    // Still valid here: child widgets are deleted by the `QWidget` destructor, which runs after
    // this body.
    m_results->ClearResult();
}

void PageAdvancedI2VWidget::retranslateSubPageTitles()
{
    setSubPageTitle(0, tr("商品视频"));
    setSubPageTitle(1, tr("商品示例"));
    setSubPageTitle(2, tr("生成结果"));
}

// Takes the same path as a press on the title, so the results page also receives `kTabPressed`.
void PageAdvancedI2VWidget::onSwitchToResult()
{
    SwitchToSubPage(m_results);
}
