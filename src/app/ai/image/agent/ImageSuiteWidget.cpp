/*
 * Collects what a set of product pictures needs and hands it to the results column.
 * SuiteSettingWidget gathers photos, market choices, product text and a style; two cloud analyses
 * can fill in the text and the styles. Each analysis covers its area with an overlay, and the
 * pointer to that overlay doubles as the mark that a request is out. Both end in their "Finished"
 * slot, also when the request could not be sent, so the overlay is removed on either path.
 * onGenerateClicked checks the input and emits generatePictures, which ImageSuiteWidget passes on
 * to SuiteResultWidget.
 */
#include "ai/image/agent/ImageSuiteWidget.h"

#include "ai/image/agent/ImageAgentTab.h"
#include "ai/image/agent/ImageUploadArea.h"
#include "ai/image/agent/RecordPopup2.h"
#include "ai/image/agent/SuiteResultWidget.h"
#include "api/CloudRecords.h"
#include "api/doors/PictureTextDoor.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "kit/Translations.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/ClickableWidget.h"
#include "shell/controls/DarkComboBox.h"
#include "shell/controls/LoadingWidget.h"
#include "shell/controls/ProcessButtonWidget.h"
#include "shell/controls/U7TextEdit.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kStyleAreaHeight = 200;

// The prompts name each choice by these texts; the lists show them translated.
constexpr const char* kPlatforms[] = {"TikTok Shop",        "Amazon",          "Temu", "eBay",
                                      QT_TR_NOOP("速卖通"), QT_TR_NOOP("其他")};
constexpr const char* kMarkets[] = {QT_TR_NOOP("US 美国"), QT_TR_NOOP("EU 欧洲"),  QT_TR_NOOP("AU 澳大利亚"),
                                    QT_TR_NOOP("东南亚"),  QT_TR_NOOP("拉丁美洲"), QT_TR_NOOP("中东")};
constexpr const char* kLanguages[] = {QT_TR_NOOP("不需要文案"), "us English",         QT_TR_NOOP("泰语"),
                                      QT_TR_NOOP("西班牙语"),   QT_TR_NOOP("法语"),   QT_TR_NOOP("意大利语"),
                                      QT_TR_NOOP("中文"),       QT_TR_NOOP("日本語"), QT_TR_NOOP("韩语")};
// Index into kLanguages: the list starts on "us English", because entry 0 asks for pictures
// without copy.
constexpr int kFirstLanguage = 1;

/// The five lines of the product text: label, then the field of the analysis.
struct ProductLine {
    const char* label;
    // A pointer to member, so that one loop in onImageInfoFinished can read a different field for
    // each line.
    QString ArticleImageInfo::*field;
};
const ProductLine kProductLines[] = {
    {"产品名: ", &ArticleImageInfo::goodsName},    {"核心卖点: ", &ArticleImageInfo::corePoint},
    {"适用人群: ", &ArticleImageInfo::targetUser}, {"期望场景: ", &ArticleImageInfo::targetScene},
    {"尺寸参数: ", &ArticleImageInfo::sizeParam},
};

QPushButton* FlatButton(const QString& text, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFlat(true);
    Theme::SetStyle(button, "QPushButton { background: transparent; border: none; color: @text; font-size: 14px; "
                            "padding: 2px 6px; } QPushButton:hover { background: @control; }");
    return button;
}

// The visible text is translated, while the item's data keeps the untranslated text.
// onGenerateClicked reads the data, so the interface's language does not change what a suite is
// asked with.
DarkComboBox* Combo(const char* const* items, int count, const char* name, QWidget* parent)
{
    auto* combo = new DarkComboBox(parent);
    combo->setObjectName(name);
    for (int index = 0; index < count; ++index)
        combo->addItem(Tr(items[index]), QString::fromUtf8(items[index]));
    return combo;
}

// Lays an overlay over the area in the size the area has at this moment. The position is 0, 0
// because a child's geometry is relative to its parent.
LoadingWidget* CoverWith(const QString& caption, QWidget* area)
{
    auto* loading = new LoadingWidget(caption, area);
    loading->setGeometry(0, 0, area->width(), area->height());
    loading->raise();
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    loading->show();
    return loading;
}

// Takes the pointer by reference and sets the caller's field to null, which also marks the
// analysis as ended and lets the next one start. A null pointer is accepted, so a "Finished" slot
// may run with no overlay up.
void Remove(LoadingWidget*& loading)
{
    if (!loading)
        return;
    loading->hide();
    loading->setParent(nullptr);
    // Deletion waits for the event loop, so events still under way for the overlay do not meet a
    // destroyed object.
    loading->deleteLater();
    loading = nullptr;
}

QString Token(QWidget* parent)
{
    return U7VideoApp::GetU7VideoApp()->GetUserTokenWithTryLogin(parent);
}

} // namespace

SuiteSettingWidget::SuiteSettingWidget(QWidget* parent) : QWidget(parent)
{
    // "%1" is the card's name, so that its labels keep their own look.
    m_selectedSheet = "#%1 { background-color: @control; border: 1px solid @accent; border-radius: 8px; padding: 6px; }"
                      "#%1:hover { background-color: @hover; border: 1px solid @accent; }";
    m_normalSheet = "#%1 { background-color: @control; border: 1px solid @outline; border-radius: 8px; padding: 6px; }"
                    "#%1:hover { background-color: @hover; border-color: @raised; }";
    // Must follow the two sheets above: SetupUI styles the cards with m_normalSheet, and an empty
    // sheet would leave them without a frame.
    SetupUI();
    // Until a first style analysis has ended there is nothing to repeat and there are no cards to
    // show; onAnalyzeStyleFinished reveals both. The style area appears just while that analysis
    // runs.
    m_reanalyse->hide();
    m_styleGrid->hide();
    m_styleArea->hide();
}

// The trim comes first and is not repeated: " Cup== " becomes "Cup", while "Cup =" becomes "Cup "
// with its blank kept. Text made up of "=" alone ends up empty.
QString SuiteSettingWidget::RemoveLastEqual(const QString& text)
{
    QString cleaned = text.trimmed();
    while (cleaned.endsWith('='))
        cleaned.chop(1);
    return cleaned;
}

void SuiteSettingWidget::SetupUI()
{
    const SettingsColumn parts = MakeSettingsColumn(this);
    QWidget* content = parts.content;
    QVBoxLayout* column = parts.column;

    auto* uploadRow = new QHBoxLayout;
    uploadRow->addWidget(SectionLabel(tr("上传图片"), content));
    uploadRow->addStretch();
    m_count = new QLabel("0/5", content);
    m_count->setObjectName("suiteImageCount");
    Theme::SetStyle(m_count, "color: @text; font-size: 14px;");
    uploadRow->addWidget(m_count);
    column->addLayout(uploadRow);
    m_upload = new ImageUploadArea(0, content);
    m_upload->setMaxImageCount(kMaxImages);
    column->addWidget(m_upload);

    column->addWidget(SectionLabel(tr("目标平台"), content));
    m_platform = Combo(kPlatforms, std::size(kPlatforms), "suitePlatform", content);
    column->addWidget(m_platform);
    auto* choices = new QHBoxLayout;
    choices->setSpacing(20);
    auto* marketColumn = new QVBoxLayout;
    marketColumn->addWidget(SectionLabel(tr("目标市场"), content));
    m_market = Combo(kMarkets, std::size(kMarkets), "suiteMarket", content);
    marketColumn->addWidget(m_market);
    auto* languageColumn = new QVBoxLayout;
    languageColumn->addWidget(SectionLabel(tr("文案语言"), content));
    m_language = Combo(kLanguages, std::size(kLanguages), "suiteLanguage", content);
    m_language->setCurrentIndex(kFirstLanguage);
    languageColumn->addWidget(m_language);
    choices->addLayout(marketColumn);
    choices->addLayout(languageColumn);
    choices->addStretch();
    column->addLayout(choices);

    auto* bothRow = new QHBoxLayout;
    bothRow->addWidget(SectionLabel(tr("产品卖点与爆款风格"), content));
    bothRow->addStretch();
    QPushButton* both = FlatButton(tr("一键解析"), "suiteAnalyseBoth", content);
    bothRow->addWidget(both);
    column->addLayout(bothRow);
    auto* productRow = new QHBoxLayout;
    productRow->addWidget(SectionLabel(tr("产品卖点"), content));
    productRow->addStretch();
    QPushButton* product = FlatButton(tr("AI生成"), "suiteAnalyseProduct", content);
    productRow->addWidget(product);
    column->addLayout(productRow);
    m_product = new U7TextEdit(content);
    m_product->setObjectName("suiteProduct");
    m_product->setMinimumHeight(120);
    // Shows the same five labels, in the same order, as kProductLines writes after an analysis; a
    // change to one belongs in the other too.
    m_product->setPlaceholderText(tr("产品名:\n核心卖点:\n适用人群:\n期望场景:\n尺寸参数:"));
    column->addWidget(m_product);

    auto* styleRow = new QHBoxLayout;
    styleRow->addWidget(SectionLabel(tr("爆款风格选择"), content));
    styleRow->addStretch();
    m_reanalyse = FlatButton(tr("重新分析"), "suiteReanalyse", content);
    styleRow->addWidget(m_reanalyse);
    column->addLayout(styleRow);
    m_styleHint = new QLabel(tr("AI会基于您选择的目标平台、您的产品卖点为您推荐合适的爆款图片风格"), content);
    m_styleHint->setObjectName("suiteStyleHint");
    m_styleHint->setWordWrap(true);
    Theme::SetStyle(m_styleHint, "color: @idleText; font-size: 12px;");
    column->addWidget(m_styleHint);
    m_analyse = new QPushButton(tr("爆款风格分析"), content);
    m_analyse->setObjectName("suiteAnalyseStyle");
    Theme::SetStyle(m_analyse, "QPushButton { background: @control; border: 1px solid @outline; border-radius: 6px; "
                               "padding: 8px 16px; color: @text; font-size: 14px; }");
    column->addWidget(m_analyse);

    m_styleGrid = new QWidget(content);
    auto* grid = new QGridLayout(m_styleGrid);
    grid->setSpacing(12);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // The cards are made once and stay empty here. Later analyses just replace the label texts, so
    // the index ties together m_cards, m_titles, m_descriptions and m_failedCards.
    for (int index = 0; index < kStyleCount; ++index) {
        auto* card = new ClickableWidget(m_styleGrid);
        // The name is also the selector in the card's style sheet. It has to differ from card to
        // card and be set before the sheet is filled in below.
        card->setObjectName(QString("suiteStyle_%1").arg(index));
        // A plain QWidget subclass does not paint a style sheet's background and border without
        // this attribute.
        card->setAttribute(Qt::WA_StyledBackground);
        auto* cardLayout = new QVBoxLayout(card);
        cardLayout->setContentsMargins(8, 8, 8, 8);
        cardLayout->setSpacing(2);
        auto* title = new QLabel(card);
        Theme::SetStyle(title, "color: @text; font-size: 14px; font-weight: bold; border: none; background: "
                               "transparent;");
        auto* description = new QLabel(card);
        description->setWordWrap(true);
        description->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        Theme::SetStyle(description, "color: @mutedText; font-size: 12px; border: none; background: transparent;");
        cardLayout->addWidget(title);
        cardLayout->addWidget(description);
        cardLayout->addStretch();
        Theme::SetStyle(card, m_normalSheet.arg(card->objectName()));
        // Two cards to a row: index 2 goes to row 1, column 0, and index 3 to row 1, column 1.
        grid->addWidget(card, index / 2, index % 2);
        m_cards[index] = card;
        m_titles[index] = title;
        m_descriptions[index] = description;
        // The index is captured by value, so each card keeps its own number after the loop has
        // moved on.
        connect(card, &ClickableWidget::clicked, this, [this, index] { SelectStyle(index); });
    }
    column->addWidget(m_styleGrid);
    m_styleArea = new QWidget(content);
    m_styleArea->setObjectName("suiteStyleArea");
    // The area holds nothing but the overlay and has no layout to give it a height, so the height
    // is fixed to leave the overlay something to cover.
    m_styleArea->setFixedHeight(kStyleAreaHeight);
    Theme::SetStyle(m_styleArea, "background: transparent;");
    column->addWidget(m_styleArea);
    column->addStretch();
    m_start = new ProcessButtonWidget(tr("开始生成"), this);
    // Goes into the outer layout instead of the column, so the button is not part of the content
    // above it.
    parts.layout->addWidget(m_start);

    connect(m_upload, &ImageUploadArea::imageCountChanged, this, &SuiteSettingWidget::onImagesChanged);
    // Starts both analyses without waiting for the first. They have separate overlays and slots,
    // so their answers may come in either order.
    connect(both, &QPushButton::clicked, this, [this] {
        onAbstractImageInfo();
        onAnalyzeStyle();
    });
    connect(product, &QPushButton::clicked, this, &SuiteSettingWidget::onAbstractImageInfo);
    connect(m_reanalyse, &QPushButton::clicked, this, &SuiteSettingWidget::onAnalyzeStyle);
    connect(m_analyse, &QPushButton::clicked, this, &SuiteSettingWidget::onAnalyzeStyle);
    connect(m_start->MainButton(), &QPushButton::clicked, this, &SuiteSettingWidget::onGenerateClicked);
}

void SuiteSettingWidget::onImagesChanged(int count)
{
    // The limit is spelled out here and in SetupUI's first text; both have to follow kMaxImages
    // when it changes.
    m_count->setText(QString("%1/5").arg(count));
}

bool SuiteSettingWidget::CheckImages()
{
    if (m_upload->getImageCount() > 0)
        return true;
    Prompts::Warning(this, tr("先上传商品图"), tr("请先上传商品图"));
    return false;
}

// Restyles the whole row of cards, so the earlier choice loses its accent border in the same pass.
// Callers pass a card's index or -1; -1 matches no card and clears the choice, and
// onGenerateClicked relies on that value to refuse.
void SuiteSettingWidget::SelectStyle(int index)
{
    // A card that reads "生成失败" holds no style: it is never drawn chosen, and choosing it leaves none chosen.
    if (index >= 0 && index < kStyleCount && m_failedCards[index])
        index = -1;
    for (int card = 0; card < kStyleCount; ++card)
        Theme::SetStyle(m_cards[card],
                        (card == index ? m_selectedSheet : m_normalSheet).arg(m_cards[card]->objectName()));
    m_selected = index;
}

void SuiteSettingWidget::onAbstractImageInfo()
{
    // A click while the analysis is out is ignored. A second run would save the emptied field as
    // the text to restore and lose track of the first overlay.
    if (!CheckImages() || m_productLoading)
        return;
    // Saved before the field is cleared, since onImageInfoFinished puts it back when the analysis
    // fails.
    m_productBefore = m_product->toPlainText();
    m_product->clear();
    m_productLoading = CoverWith(tr("商品图片分析中..."), m_product);
    const bool asked = U7VideoApp::GetU7VideoApp()->PictureTexts().ProductFacts(
        m_upload->getImages(), Token(this), this, [this](const cloud::AsyncAnswer<ArticleImageInfo>& answer) {
            onImageInfoFinished(answer.code, answer.message, answer.record);
        });
    // A request that was not sent is reported as a failure with code -1, so the overlay goes and
    // the user's text returns by the usual path.
    if (!asked)
        onImageInfoFinished(-1, {}, {});
}

void SuiteSettingWidget::onImageInfoFinished(int code, const QString& /*msg*/, const ArticleImageInfo& info)
{
    // Comes before the code is looked at, so that success and failure both uncover the field and
    // allow another analysis.
    Remove(m_productLoading);
    if (code != 0) {
        // What the user had typed comes back rather than an empty field.
        m_product->setPlainText(m_productBefore);
        Prompts::Warning(this, tr("商品分析失败"), tr("商品图片分析失败，请稍后重试"));
        return;
    }
    // Builds one line per entry: a goodsName of "Cup=" gives "产品名: Cup" and a line break. An empty
    // field still leaves its label, ready to be filled in by hand. In the loop, line.field is
    // evaluated first and then applied to info.
    QString text;
    for (const ProductLine& line : kProductLines)
        text += QString::fromUtf8(line.label) + RemoveLastEqual(info.*line.field) + "\n";
    m_product->setPlainText(text);
}

void SuiteSettingWidget::onAnalyzeStyle()
{
    if (!CheckImages() || m_styleLoading)
        return;
    // Names the platform chosen at the moment of the click; choosing another one later leaves the
    // sentence as it is until the next analysis.
    m_styleHint->setText(tr("基于你选择的%1平台，为您推荐以下爆款图片风格").arg(m_platform->currentText()));
    m_styleArea->show();
    m_styleLoading = CoverWith(tr("商品图片风格分析中..."), m_styleArea);
    // This button is not shown again: once the first analysis has ended, with or without styles,
    // m_reanalyse takes its place.
    m_analyse->hide();
    m_styleGrid->hide();
    const bool asked = U7VideoApp::GetU7VideoApp()->PictureTexts().Styles(
        m_upload->getImages(), Token(this), this, [this](const cloud::AsyncAnswer<cloud::ProductStyles>& answer) {
            onAnalyzeStyleFinished(answer.code, answer.message, answer.record.titles, answer.record.descriptions);
        });
    // As with the product text, a request that was not sent goes through the slot for answers. Its
    // empty lists turn all four cards into failed ones.
    if (!asked)
        onAnalyzeStyleFinished(-1, {}, {}, {});
}

// The number of titles decides what is shown, not the code. Two titles fill cards 0 and 1 and mark
// cards 2 and 3 as failed; titles beyond the fourth are left out.
void SuiteSettingWidget::onAnalyzeStyleFinished(int /*code*/, const QString& /*msg*/, const QList<QString>& titles,
                                                const QList<QString>& descriptions)
{
    Remove(m_styleLoading);
    m_styleArea->hide();
    m_reanalyse->show();
    m_styleGrid->show();
    for (int index = 0; index < kStyleCount; ++index) {
        const bool answered = index < titles.size();
        // Has to be up to date before SelectStyle runs below, because SelectStyle turns a failed
        // card into no choice.
        m_failedCards[index] = !answered;
        m_titles[index]->setText(answered ? RemoveLastEqual(titles[index]) : tr("生成失败"));
        // value() gives an empty text when there are fewer descriptions than titles, where an
        // index would run past the end.
        m_descriptions[index]->setText(answered ? descriptions.value(index) : tr("生成失败"));
    }
    // The first card that has a style is chosen; after a failed analysis none is.
    SelectStyle(titles.isEmpty() ? -1 : 0);
}

// Checks photos, then product text, then style, and stops at the first that is missing, so the
// user sees one warning at a time. In the style check, m_selected is compared with 0 before it is
// used as an index, since -1 stands for no choice.
void SuiteSettingWidget::onGenerateClicked()
{
    if (!CheckImages())
        return;
    if (m_product->toPlainText().isEmpty()) {
        Prompts::Warning(this, tr("没有商品信息提示"), tr("请先描述或分析商品图中的商品信息"));
        return;
    }
    // A card that reads "生成失败" holds no style to send.
    if (m_selected < 0 || m_failedCards[m_selected]) {
        Prompts::Warning(this, tr("没有商品风格信息"), tr("请先生成商品风格"));
        return;
    }
    SuiteGenerateSetting setting;
    setting.images = m_upload->getImages();
    // The data holds the untranslated name, such as "US 美国", where currentText() would give the
    // translated one.
    setting.platform = m_platform->currentData().toString();
    setting.market = m_market->currentData().toString();
    setting.language = m_language->currentData().toString();
    setting.productInfo = m_product->toPlainText();
    // The style is read back from the card's labels, so what is sent is the text the user sees,
    // with the title already cleaned by RemoveLastEqual.
    setting.style = {m_titles[m_selected]->text(), m_descriptions[m_selected]->text()};
    Q_EMIT generatePictures(setting);
}

ImageSuiteWidget::ImageSuiteWidget(QWidget* parent) : ImageAgentTab(parent)
{
    SetupUI();
    connect(m_settings, &SuiteSettingWidget::generatePictures, this, &ImageSuiteWidget::onGeneratePictures);
}

void ImageSuiteWidget::SetupUI()
{
    m_settings = new SuiteSettingWidget(this);
    m_results = new SuiteResultWidget(this);
    LayOut(m_settings, m_results, "ProductImageSet");
    // The panel opens the popup first; a suite cannot be made again from its history, so its previews offer no
    // generate button.
    connect(records()->findChild<QPushButton*>("pushButton_record"), &QPushButton::clicked, this,
            &ImageSuiteWidget::openRecord);
}

void ImageSuiteWidget::onGeneratePictures(const SuiteGenerateSetting& setting)
{
    m_results->startGenerateTask(setting);
}

// Serves direct calls as well as the record button. After a click on the button the panel has
// already opened its popup, and what remains to be done here is setting the flag on it.
void ImageSuiteWidget::openRecord()
{
    // Opens nothing while a popup is open.
    records()->openRecord();
    // The popup has to exist before it can be flagged, so this comes after the opening; without a
    // popup there is nothing to flag.
    if (RecordPopup2* popup = records()->popup())
        popup->m_hideGenerateBtn = true;
}
