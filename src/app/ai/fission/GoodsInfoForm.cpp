/*
 * Collects the user's product from pictures and fields and can fill the fields from an analysis of
 * the pictures. `addPictures` makes the tiles, `onAnalyzeGoodsImage` sends their paths, and
 * `onImageInfoFinished` spreads the answer over the widgets. The user may then edit everything,
 * and `updateGoodsInfo` reads the widgets back into `m_goods`. Proposal tags and typed texts
 * compete for two slots of secondary selling points, kept as the labels `m_chosen`. The running
 * spin timer is the busy state of the form.
 */
#include "ai/fission/GoodsInfoForm.h"

#include "ai/fission/FissionLogin.h"
#include "api/CloudRecords.h"
#include "api/doors/PictureTextDoor.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/ClickableLabel.h"
#include "shell/controls/DarkComboBox.h"
#include "shell/controls/ImagePreviewItem.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTransform>
#include <QVBoxLayout>

namespace {

constexpr int kTileSide = 78;
constexpr int kSpinPeriodMs = 50;
constexpr char kChosenSuffix[] = " ×";

struct Market {
    const char* entry;
    const char* country; ///< As the product analysis names it.
};

// The rows of the market box are added from this table in order and their index is used to look up
// the country, so the box must not be sorted or filled otherwise. Row 0 is the prompt and has no
// country. Entry and country can differ: the SA row shows 沙特阿拉伯 but stands for 中东. The translation
// context must stay the class name, since the entries go through the form's `tr`.
constexpr Market kMarkets[] = {
    {QT_TRANSLATE_NOOP("GoodsInfoForm", "选择目标国家"), ""},
    {QT_TRANSLATE_NOOP("GoodsInfoForm", "CN 中国"), "中国"},
    {QT_TRANSLATE_NOOP("GoodsInfoForm", "JP 日本"), "日本"},
    {QT_TRANSLATE_NOOP("GoodsInfoForm", "US 美国"), "美国"},
    {QT_TRANSLATE_NOOP("GoodsInfoForm", "AU 澳大利亚"), "澳大利亚"},
    {QT_TRANSLATE_NOOP("GoodsInfoForm", "SA 沙特阿拉伯"), "中东"},
    {QT_TRANSLATE_NOOP("GoodsInfoForm", "TH 泰国"), "泰国"},
    {QT_TRANSLATE_NOOP("GoodsInfoForm", "ES 西班牙"), "西班牙"},
    {QT_TRANSLATE_NOOP("GoodsInfoForm", "FR 法国"), "法国"},
    {QT_TRANSLATE_NOOP("GoodsInfoForm", "IT 意大利"), "意大利"},
};

// The object name selects the look: the form's style sheet has rules for goodsTitle, goodsCaption
// and goodsTip.
QLabel* Caption(const QString& text, QWidget* parent, const char* name = "goodsCaption")
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

} // namespace

GoodsInfoForm::GoodsInfoForm(QWidget* parent) : QWidget(parent), m_spinTimer(new QTimer(this))
{
    setObjectName("goodsInfoForm");
    m_spinTimer->setInterval(kSpinPeriodMs);
    connect(m_spinTimer, &QTimer::timeout, this, &GoodsInfoForm::refreshGoodsAnalyzeSpinIcon);
    Theme::SetStyle(this, R"(
        #goodsTitle { color: @text; font-size: 16px; font-weight: bold; }
        #goodsCaption { color: @softText; font-size: 13px; }
        #goodsTip { color: @stageCaption; font-size: 12px; }
        #goodsAnalyze { background: @text; color: @stage; border: none; border-radius: 14px; padding: 5px 12px; }
        #goodsAnalyze:disabled { background: @disabled; color: @choice; }
        #goodsUpload { background: transparent; color: @stageCaption; border: 1px dashed @edge; border-radius: 10px; }
        #goodsUpload:hover { border-color: @stageReadout; color: @stageReadout; }
        #goodsChosen { color: @softText; background: @blurSwatch; border-radius: 12px; padding: 4px 10px; }
        #goodsOverlay { background: rgba(17, 17, 17, 170); }
        QLineEdit { background: @stageCard; color: @text; border: 1px solid @line; border-radius: 6px;
                    min-height: 34px; padding: 0 8px; }
        #goodsToggle, #goodsAdd { background: @choice; color: @softText; border: 1px solid @line;
                                  border-radius: 14px; padding: 4px 12px; }
        #goodsToggle:checked { background: @stagePrimary; color: @stage; })");

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->addWidget(Caption(tr("你的商品"), this, "goodsTitle"));
    header->addStretch();
    column->addLayout(header);
    column->addWidget(Caption(tr("补充商品信息可提升复刻匹配度"), this, "goodsTip"));

    auto* pictureHeader = new QHBoxLayout;
    pictureHeader->addWidget(Caption(tr("商品图片"), this));
    pictureHeader->addStretch();
    m_analyze = new QPushButton(tr("✨ 一键分析商品"), this);
    m_analyze->setObjectName("goodsAnalyze");
    m_analyze->setCursor(Qt::PointingHandCursor);
    m_analyze->setEnabled(false);
    connect(m_analyze, &QPushButton::clicked, this, &GoodsInfoForm::onAnalyzeGoodsImage);
    pictureHeader->addWidget(m_analyze);
    column->addLayout(pictureHeader);

    m_pictureRow = new QWidget(this);
    auto* pictures = new QHBoxLayout(m_pictureRow);
    pictures->setContentsMargins(0, 0, 0, 0);
    pictures->setSpacing(8);
    m_upload = new QPushButton(tr("↑\n本地上传"), m_pictureRow);
    m_upload->setObjectName("goodsUpload");
    m_upload->setFixedSize(kTileSide, kTileSide);
    m_upload->setCursor(Qt::PointingHandCursor);
    connect(m_upload, &QPushButton::clicked, this, &GoodsInfoForm::addPictures);
    pictures->addWidget(m_upload);
    pictures->addStretch();
    column->addWidget(m_pictureRow);
    column->addWidget(Caption(tr("最多 3 张; 可点击上传"), this, "goodsTip"));

    column->addWidget(Caption(tr("商品名称"), this));
    m_name = new QLineEdit(this);
    m_name->setObjectName("goodsName");
    m_name->setPlaceholderText(tr("请输入商品名称"));
    column->addWidget(m_name);

    auto* targetCaptions = new QHBoxLayout;
    targetCaptions->addWidget(Caption(tr("目标人群"), this), 1);
    targetCaptions->addWidget(Caption(tr("目标市场"), this), 1);
    column->addLayout(targetCaptions);
    auto* targets = new QHBoxLayout;
    m_customer = new QLineEdit(this);
    m_customer->setObjectName("goodsCustomer");
    m_customer->setPlaceholderText(tr("如: 追求时尚的都市青年"));
    targets->addWidget(m_customer, 1);
    m_market = new DarkComboBox(this);
    m_market->setObjectName("goodsMarket");
    m_market->setMinimumHeight(38);
    for (const Market& market : kMarkets)
        m_market->addItem(tr(market.entry));
    targets->addWidget(m_market, 1);
    column->addLayout(targets);

    column->addWidget(Caption(tr("主卖点（1个）"), this));
    m_mainPoint = new DarkComboBox(this);
    m_mainPoint->setObjectName("goodsMainPoint");
    m_mainPoint->setMinimumHeight(38);
    m_mainPoint->addItem(tr("自定义"));
    column->addWidget(m_mainPoint);
    m_customMain = new QLineEdit(this);
    m_customMain->setObjectName("goodsCustomMain");
    m_customMain->setPlaceholderText(tr("输入主卖点"));
    column->addWidget(m_customMain);
    // Connected after the first entry is in and the line exists. The line thus starts visible,
    // which fits the box, whose one entry is then 自定义. Later changes show it for that entry and
    // hide it for a proposal.
    connect(m_mainPoint, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { m_customMain->setVisible(text == tr("自定义")); });

    column->addWidget(Caption(tr("次卖点（最多2个）"), this));
    auto* tags = new QHBoxLayout;
    tags->setSpacing(8);
    // The tags stay hidden until an analysis has proposals to put in them.
    for (int i = 0; i < 3; ++i) {
        m_tags[i] = new ClickableLabel(this);
        m_tags[i]->setObjectName(QStringLiteral("goodsTag%1").arg(i));
        m_tags[i]->setCursor(Qt::PointingHandCursor);
        m_tags[i]->hide();
        styleTag(m_tags[i]);
        connect(m_tags[i], &ClickableLabel::clicked, this, &GoodsInfoForm::onTagClicked);
        tags->addWidget(m_tags[i]);
    }
    tags->addStretch();
    m_customToggle = new QPushButton(tr("自定义"), this);
    m_customToggle->setObjectName("goodsToggle");
    m_customToggle->setCheckable(true);
    m_customToggle->setCursor(Qt::PointingHandCursor);
    connect(m_customToggle, &QPushButton::clicked, this, &GoodsInfoForm::onCustomizeTagBtnClicked);
    tags->addWidget(m_customToggle);
    column->addLayout(tags);

    auto* custom = new QHBoxLayout;
    m_customSecond = new QLineEdit(this);
    m_customSecond->setObjectName("goodsCustomSecond");
    m_customSecond->setPlaceholderText(tr("输入自定义次卖点"));
    custom->addWidget(m_customSecond, 1);
    m_addSecond = new QPushButton(tr("添加"), this);
    m_addSecond->setObjectName("goodsAdd");
    m_addSecond->setFixedWidth(56);
    connect(m_addSecond, &QPushButton::clicked, this, &GoodsInfoForm::onAddCustomizeTagBtnClicked);
    custom->addWidget(m_addSecond);
    column->addLayout(custom);

    auto* chosen = new QHBoxLayout;
    chosen->setSpacing(8);
    // The two slots fill from the left: slot 1 is in use only while slot 0 is. The handlers below
    // keep to this by moving slot 1 down when slot 0 is emptied. Whether a slot is in use is read
    // from `isHidden`, not `isVisible`, because the latter is also false while the form itself is
    // not on screen.
    for (int i = 0; i < 2; ++i) {
        m_chosen[i] = new ClickableLabel(this);
        m_chosen[i]->setObjectName("goodsChosen");
        m_chosen[i]->setProperty("slot", i);
        m_chosen[i]->setCursor(Qt::PointingHandCursor);
        m_chosen[i]->hide();
        connect(m_chosen[i], &ClickableLabel::clicked, this, &GoodsInfoForm::onSelectedTagClicked);
        chosen->addWidget(m_chosen[i]);
    }
    chosen->addStretch();
    column->addLayout(chosen);

    m_overlay = new QWidget(this);
    m_overlay->setObjectName("goodsOverlay");
    m_overlay->setAttribute(Qt::WA_StyledBackground);
    m_overlay->hide();
    // The form filters its own events to follow its size. This comes last because the filter uses
    // `m_overlay` without a check.
    installEventFilter(this);
}

bool GoodsInfoForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && event->type() == QEvent::Resize)
        m_overlay->setGeometry(rect());
    return QWidget::eventFilter(watched, event);
}

bool GoodsInfoForm::isBusy() const
{
    return m_spinTimer->isActive();
}

bool GoodsInfoForm::isComplete() const
{
    // `m_analysedPaths` counts here only as the mark that an analysis has succeeded. Its paths are
    // not compared with the present tiles, so pictures changed afterwards don't ask for a new
    // analysis.
    return !m_analysedPaths.isEmpty() && !m_tiles.isEmpty() && !m_name->text().isEmpty();
}

QStringList GoodsInfoForm::tilePaths() const
{
    QStringList paths;
    for (const ImagePreviewItem2* tile : m_tiles)
        paths.append(tile->ImageFile());
    return paths;
}

void GoodsInfoForm::addPictures()
{
    if (m_tiles.size() >= kMaxPictures)
        return;
    const QStringList files =
        Prompts::OpenFiles(this, tr("选择商品图片"), {}, tr("图片文件 (*.png *.jpg *.jpeg *.bmp *.webp)"));
    auto* row = static_cast<QHBoxLayout*>(m_pictureRow->layout());
    for (const QString& file : files) {
        // The limit is checked again for each file, since the dialog lets the user pick any
        // number. At one tile below the limit, a choice of four files adds the first and drops the
        // other three.
        if (m_tiles.size() >= kMaxPictures)
            break;
        auto* tile = new ImagePreviewItem2(m_pictureRow);
        tile->setFixedSize(kTileSide, kTileSide);
        tile->Resize(kTileSide, kTileSide);
        tile->SetBorderRadius(10);
        tile->SetBorder(1, Theme::kButton.name());
        tile->SetImageFile(file);
        // Inserting before the upload button keeps the row in the order of `m_tiles`, which is
        // also the order of the paths sent.
        row->insertWidget(row->indexOf(m_upload), tile);
        m_tiles.append(tile);
        // A tile whose picture is cleared reports an empty path, and that removes the tile; a path
        // that is not empty changes nothing here.
        connect(tile, &PreviewTile::imageChanged, this, [this, tile](const QString& path) {
            if (path.isEmpty())
                removeTile(tile);
        });
    }
    refreshUploadButton();
    if (!m_tiles.isEmpty())
        m_analyze->setEnabled(!isBusy());
}

void GoodsInfoForm::removeTile(ImagePreviewItem2* tile)
{
    // The tile is still emitting its signal when this runs, so it is deleted later and not at
    // once. Hiding it closes the gap in the row and taking it off the list frees its place right
    // away.
    m_tiles.removeOne(tile);
    tile->hide();
    tile->deleteLater();
    refreshUploadButton();
}

void GoodsInfoForm::refreshUploadButton()
{
    m_upload->setVisible(m_tiles.size() < kMaxPictures);
}

void GoodsInfoForm::onAnalyzeGoodsImage()
{
    if (m_tiles.isEmpty() || isBusy())
        return;
    const QString token = FissionUserToken(this);
    if (token.isEmpty())
        return;
    // The paths are read after the login, so they are those of the tiles present when the request
    // goes out.
    const QStringList files = tilePaths();
    beginGoodsAnalyzeBusyState();
    m_analysis = std::make_unique<QObject>();
    const bool asked = U7VideoApp::GetU7VideoApp()->PictureTexts().ExtendedProductFacts(
        files, token, m_analysis.get(), [this](const cloud::AsyncAnswer<ArticleImageInfo2>& answer) {
            onImageInfoFinished(answer.code, answer.message, answer.record);
        });
    // A request that was not taken brings no answer to end the busy state, so it ends here;
    // otherwise the overlay would stay over the form.
    if (!asked)
        endGoodsAnalyzeBusyState();
}

void GoodsInfoForm::beginGoodsAnalyzeBusyState()
{
    m_overlay->setGeometry(rect());
    m_overlay->show();
    // The overlay goes over the fields and takes the mouse from them. The button is raised after
    // it, so that its spinning icon stays in clear view, disabled.
    m_overlay->raise();
    m_analyze->setText(tr("分析中"));
    m_analyze->setIconSize({18, 18});
    m_spinAngle = 0;
    refreshGoodsAnalyzeSpinIcon();
    m_spinTimer->start();
    m_analyze->setEnabled(false);
    m_analyze->raise();
}

void GoodsInfoForm::endGoodsAnalyzeBusyState()
{
    // Both ways out of an analysis come through here, the answer and the refused request. The
    // button is enabled again only if tiles are left.
    m_analysis.reset();
    m_spinTimer->stop();
    m_analyze->setIcon({});
    m_analyze->setText(tr("✨ 一键分析商品"));
    m_analyze->setEnabled(!m_tiles.isEmpty());
    m_overlay->hide();
}

void GoodsInfoForm::refreshGoodsAnalyzeSpinIcon()
{
    const QPixmap picture(Theme::Icon("Downloading2x.png"));
    // The unturned picture is rotated anew each time, so smoothing losses don't add up. At 10
    // degrees every 50 ms a full turn takes 36 steps, or 1.8 seconds.
    if (!picture.isNull())
        m_analyze->setIcon(picture.transformed(QTransform().rotate(m_spinAngle), Qt::SmoothTransformation));
    m_spinAngle = (m_spinAngle + 10) % 360;
}

void GoodsInfoForm::onImageInfoFinished(int code, const QString&, const ArticleImageInfo2& info)
{
    // The busy state ends before the code is looked at, so a failure frees the form too. A failure
    // then leaves the fields and the earlier analysis as they were.
    endGoodsAnalyzeBusyState();
    if (code != 0)
        return;
    m_name->setText(info.goodsName);
    m_customer->setText(info.targetUser);
    // Starts at 1 to pass over the prompt, whose country is empty and would match an answer
    // without one. An answer of 中东 selects row 5, the SA entry.
    for (int i = 1; i < static_cast<int>(std::size(kMarkets)); ++i) {
        if (info.targetCountry == QString::fromUtf8(kMarkets[i].country))
            m_market->setCurrentIndex(i);
    }
    m_mainPoint->clear();
    // The three core points come first and 自定义 last, so index 0 is the first proposal and the
    // custom line gives way to it.
    m_mainPoint->addItems({info.corePoint1, info.corePoint2, info.corePoint3, tr("自定义")});
    m_mainPoint->setCurrentIndex(0);
    m_customMain->setVisible(m_mainPoint->currentText() == tr("自定义"));

    const QString proposals[] = {info.secondaryPoint1, info.secondaryPoint2, info.secondaryPoint3};
    for (int i = 0; i < 3; ++i) {
        m_tags[i]->setText(proposals[i]);
        // The first two proposals are taken and the third is left, whatever an earlier analysis or
        // the user had set. `SetClicked` is called only where the state differs from that.
        if (m_tags[i]->ClickedState() != (i < 2))
            m_tags[i]->SetClicked();
        styleTag(m_tags[i]);
        m_tags[i]->show();
    }
    showChosen(m_chosen[0], proposals[0]);
    showChosen(m_chosen[1], proposals[1]);
    // `setChecked` does not emit `clicked`, so `onCustomizeTagBtnClicked` does not run and the two
    // fields are hidden by hand.
    m_customToggle->setChecked(false);
    m_customSecond->hide();
    m_addSecond->hide();

    m_analysedPaths = tilePaths();
    m_goods.imagePaths = m_analysedPaths;
    m_goods.goodsName = info.goodsName;
    m_goods.targetCustomer = info.targetUser;
    // This value lasts when the market box stands on the prompt, because `updateGoodsInfo`
    // overwrites the market only for a real row. The selling points are cleared, as they are read
    // from the widgets there.
    m_goods.targetMarket = info.targetCountry;
    m_goods.mainSellingPoint.clear();
    m_goods.secondSellingPoint1.clear();
    m_goods.secondSellingPoint2.clear();
}

// The look is picked from the state at the time of the call, so every change of a tag's state must
// be followed by a call.
void GoodsInfoForm::styleTag(ClickableLabel* tag)
{
    Theme::SetStyle(
        tag,
        tag->ClickedState()
            ? "QLabel { color: @proposalTaken; background: @proposalTakenGround; border: 1px solid @proposalTakenEdge;"
              " border-radius: 14px; padding: 4px 10px; }"
            : "QLabel { color: @proposalLeft; background: @darkPressed; border: 1px solid @proposalLeftEdge;"
              " border-radius: 14px; padding: 4px 10px; }");
}

void GoodsInfoForm::showChosen(ClickableLabel* chosen, const QString& text)
{
    chosen->setText(text + QString::fromUtf8(kChosenSuffix));
    chosen->show();
}

QString GoodsInfoForm::ChosenText(const ClickableLabel* chosen)
{
    QString text = chosen->text();
    // Decoded before use, so that `chop` counts characters: the suffix has 2, though 3 bytes in
    // UTF-8. One suffix is taken off, so a text that itself ends in " ×" comes back whole.
    const QString suffix = QString::fromUtf8(kChosenSuffix);
    if (text.endsWith(suffix))
        text.chop(suffix.size());
    return text;
}

void GoodsInfoForm::onTagClicked(ClickableLabel* tag)
{
    const QString text = tag->text();
    // A set state means that the tag was just picked. With both slots in use there is no room, and
    // the pick is taken back; otherwise the first free slot gets the text.
    if (tag->ClickedState()) {
        if (!m_chosen[0]->isHidden() && !m_chosen[1]->isHidden())
            tag->SetClicked();
        else
            showChosen(m_chosen[0]->isHidden() ? m_chosen[0] : m_chosen[1], text);
    } else if (!m_chosen[0]->isHidden() && ChosenText(m_chosen[0]) == text) {
        // The tag was given up while its text is in slot 0. With A and B chosen, giving up A moves
        // B to slot 0 and empties slot 1. The label's text is copied with its suffix, so nothing
        // is added to it.
        if (!m_chosen[1]->isHidden()) {
            m_chosen[0]->setText(m_chosen[1]->text());
            m_chosen[1]->hide();
        } else {
            m_chosen[0]->hide();
        }
    } else if (!m_chosen[1]->isHidden() && ChosenText(m_chosen[1]) == text) {
        m_chosen[1]->hide();
    }
    styleTag(tag);
}

void GoodsInfoForm::onSelectedTagClicked(ClickableLabel* chosen)
{
    const QString text = ChosenText(chosen);
    // The slot is being emptied, so a tag with the same text must be released as well, or it would
    // still look taken. A typed text that matches no tag passes through without effect.
    for (ClickableLabel* tag : m_tags) {
        if (tag->text() == text && tag->ClickedState()) {
            tag->SetClicked();
            styleTag(tag);
        }
    }
    if (chosen == m_chosen[0] && !m_chosen[1]->isHidden()) {
        m_chosen[0]->setText(m_chosen[1]->text());
        m_chosen[1]->hide();
    } else {
        chosen->hide();
    }
}

void GoodsInfoForm::onCustomizeTagBtnClicked()
{
    const bool on = m_customToggle->isChecked();
    m_customSecond->setVisible(on);
    m_addSecond->setVisible(on);
}

void GoodsInfoForm::onAddCustomizeTagBtnClicked()
{
    const QString text = m_customSecond->text().trimmed();
    // Blank input and a third selling point are ignored without a message.
    if (text.isEmpty() || (!m_chosen[0]->isHidden() && !m_chosen[1]->isHidden()))
        return;
    if (m_chosen[0]->isHidden()) {
        showChosen(m_chosen[0], text);
        return;
    }
    // A text equal to the one in slot 0 is not added twice.
    if (ChosenText(m_chosen[0]) != text)
        showChosen(m_chosen[1], text);
}

// The result refers to the form's own record, which the next call or the next analysis overwrites;
// a caller that keeps it needs a copy.
const FissionGoodsInfo& GoodsInfoForm::updateGoodsInfo()
{
    m_goods.imagePaths = tilePaths();
    m_goods.goodsName = m_name->text();
    m_goods.targetCustomer = m_customer->text();
    if (m_market->currentIndex() > 0)
        m_goods.targetMarket = QString::fromUtf8(kMarkets[m_market->currentIndex()].country);
    // The entry is compared by text, not by index, because 自定义 is row 0 before an analysis and row
    // 3 after one.
    m_goods.mainSellingPoint =
        m_mainPoint->currentText() == tr("自定义") ? m_customMain->text() : m_mainPoint->currentText();
    // A hidden label keeps its old text, so an unused slot has to be given as empty explicitly.
    m_goods.secondSellingPoint1 = m_chosen[0]->isHidden() ? QString() : ChosenText(m_chosen[0]);
    m_goods.secondSellingPoint2 = m_chosen[1]->isHidden() ? QString() : ChosenText(m_chosen[1]);
    return m_goods;
}
