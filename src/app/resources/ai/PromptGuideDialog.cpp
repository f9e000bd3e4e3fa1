/*
 * Guides the user in three steps from product facts to a finished prompt text. The facts page can
 * be filled in from a picture when the dialog is first shown; onNext copies the facts to the two
 * later pages and starts the generation of documents. Choosing a document opens the prompt page,
 * and confirming there emits documentConfirmed and closes the dialog. ShowStep is the gate for
 * moving between steps: m_reachable holds which ones are open, and a step is opened just before it
 * is first shown. The opener has to set imagePath and videoLength before showing the dialog.
 */
#include "resources/ai/PromptGuideDialog.h"

#include "api/CloudRecords.h"
#include "api/doors/PictureTextDoor.h"
#include "kit/Theme.h"
#include "resources/ai/ClipDocumentWidget.h"
#include "resources/ai/ClipPromptWidget.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/DarkComboBox.h"
#include "shell/controls/LoadingWidget.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// The tall size is for the documents step, the short one for the other two.
constexpr QSize kShortSize{1109, 592};
constexpr QSize kTallSize{1109, 782};
// Margin between the dialog's edge and the container, on each side: the short size leaves 1105 by
// 588 for the container, placed at (2, 2).
constexpr int kFrame = 2;

// QT_TR_NOOP only marks the texts for translation; tr() looks them up when the widgets are built.
// SetupStepBar reads one entry per step, so the array needs kStepCount of them.
constexpr const char* kStepTexts[] = {QT_TR_NOOP("核心信息"), QT_TR_NOOP("场景与建议"), QT_TR_NOOP("提示词")};
constexpr const char* kRegions[] = {QT_TR_NOOP("US (美国)"),    QT_TR_NOOP("UK (英国)"),   QT_TR_NOOP("EU (欧洲)"),
                                    QT_TR_NOOP("SEA (东南亚)"), QT_TR_NOOP("ASIA (亚洲)"), QT_TR_NOOP("LATMA (拉美)")};
constexpr const char* kVideoTypes[] = {QT_TR_NOOP("UGC 种草"), QT_TR_NOOP("产品口播"), QT_TR_NOOP("产品演示")};

// Ties the text shown in the language box to the code passed on in ArticleInfo.
struct Language {
    const char* item;
    const char* code;
};
// The box is filled in this order and its index is used to look up the code, so index 3 shows the
// Korean item and yields "kor".
constexpr Language kLanguages[] = {
    {QT_TR_NOOP("US 英语"), "en"},  {QT_TR_NOOP("CN 中文"), "zh"},      {QT_TR_NOOP("JP 日语"), "jp"},
    {QT_TR_NOOP("KO 韩语"), "kor"}, {QT_TR_NOOP("ES 西班牙语"), "spa"}, {QT_TR_NOOP("IT 意大利语"), "it"},
    {QT_TR_NOOP("FR 法语"), "fra"}, {QT_TR_NOOP("TH 泰语"), "th"},
};

constexpr auto kFieldStyle = "QLineEdit, QTextEdit { background: @well; border: 1px solid @line; border-radius: 6px; "
                             "color: @text; font-size: 14px; padding: 10px 12px; }"
                             "QLineEdit:focus, QTextEdit:focus { border-color: @accent; }";
constexpr auto kFieldLabelStyle = "QLabel { color: @text; font-size: 14px; background: transparent; border: none; }";

/// A label over a field.
QVBoxLayout* Column(const QString& label, QWidget* field)
{
    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    // Created without a parent, as the fields are; Qt gives them one when the column becomes part
    // of the page's layout.
    auto* title = new QLabel(label);
    Theme::SetStyle(title, kFieldLabelStyle);
    column->addWidget(title);
    column->addWidget(field);
    return column;
}

QLineEdit* LineEdit(const char* name, const QString& placeholder)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setPlaceholderText(placeholder);
    Theme::SetStyle(edit, kFieldStyle);
    return edit;
}

DarkComboBox* Combo(const char* name, const QStringList& items)
{
    auto* combo = new DarkComboBox;
    combo->setObjectName(name);
    combo->addItems(items);
    // Starts on the first item, so the facts have a value even if the user never opens the box.
    combo->setCurrentIndex(0);
    return combo;
}

} // namespace

PromptGuideDialog::PromptGuideDialog(QWidget* parent) : FramelessDialog(parent, Theme::kPanel.name())
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Closing deletes the object, so it has to be created with new, and an opener must not use its
    // pointer afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kShortSize);
    Theme::SetStyle(this, "PromptGuideDialog { background-color: @panel; border-radius: 10px; "
                          "border: solid 1px @line; }");

    m_container = new QWidget(this);
    m_container->setObjectName("widget");
    // The container isn't in a layout of the dialog, so its geometry is set by hand here and again
    // in ShowStep when the size changes.
    m_container->setGeometry(QRect(QPoint(kFrame, kFrame), kShortSize - QSize(2 * kFrame, 2 * kFrame)));
    Theme::SetStyle(m_container, "QWidget#widget { background: @panel; border: none; }");
    auto* layout = new QVBoxLayout(m_container);
    layout->setContentsMargins(6, 6, 6, 6);

    auto* header = new QHBoxLayout;
    auto* title = new QLabel(tr("提示词向导"));
    title->setObjectName("titleLabel");
    Theme::SetStyle(title, "QLabel { color: @text; font-size: 16px; font-weight: bold; background: transparent; "
                           "border: none; }");
    auto* close = new QPushButton;
    close->setObjectName("closeButton");
    close->setFixedSize(26, 26);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // this one and close the dialog.
    close->setAutoDefault(false);
    close->setDefault(false);
    close->setIcon(QIcon(":/icon/resources/icon/close.png"));
    Theme::SetStyle(close, "QPushButton { background: transparent; border-radius: 4px; border: none; }");
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    header->addWidget(title);
    header->addStretch();
    header->addWidget(close);
    layout->addLayout(header);
    // Can run before the stack exists, because it only styles the buttons; the pages are first
    // needed when a step is clicked.
    SetupStepBar(layout);

    m_stack = new QStackedWidget;
    m_infoPage = SetupInfoPage();
    m_documents = new ClipDocumentWidget;
    m_prompt = new ClipPromptWidget;
    m_stack->addWidget(m_infoPage);
    m_stack->addWidget(m_documents);
    m_stack->addWidget(m_prompt);
    m_stack->setCurrentWidget(m_infoPage);
    layout->addWidget(m_stack, 1);

    // Both later steps report back by signal: a chosen document opens the prompt page, a confirmed
    // text ends the dialog.
    connect(m_documents, &ClipDocumentWidget::documentSelected, this, &PromptGuideDialog::onDocumentSelected);
    connect(m_prompt, &ClipPromptWidget::docConfirmed, this, &PromptGuideDialog::onDocumentConfirmed);
}

void PromptGuideDialog::SetupStepBar(QVBoxLayout* parentLayout)
{
    auto* bar = new QHBoxLayout;
    bar->setSpacing(0);
    bar->setContentsMargins(0, 0, 0, 0);
    for (int index = 0; index < kStepCount; ++index) {
        // Separators stand between steps, so the first step has none before it.
        if (index > 0) {
            auto* separator = new QLabel(">");
            separator->setAlignment(Qt::AlignCenter);
            Theme::SetStyle(separator, "QLabel { color: @dimText; font-size: 14px; background: transparent; "
                                       "border: none; padding: 0 8px; }");
            bar->addWidget(separator);
        }
        auto* button = new QPushButton;
        // The object names carry the index because the style sheets in updateStepStyle select by
        // them; rename them in both places.
        button->setObjectName(QString("step_button_%1").arg(index));
        button->setMinimumSize(140, 36);
        button->setCursor(Qt::PointingHandCursor);
        button->setAutoDefault(false);
        auto* inside = new QHBoxLayout(button);
        inside->setSpacing(8);
        inside->setContentsMargins(8, 6, 8, 6);
        auto* number = new QLabel(QString::number(index + 1));
        number->setObjectName(QString("step_number_%1").arg(index));
        number->setFixedSize(24, 24);
        number->setAlignment(Qt::AlignCenter);
        auto* text = new QLabel(tr(kStepTexts[index]));
        text->setObjectName(QString("step_text_%1").arg(index));
        inside->addWidget(number);
        inside->addWidget(text);
        inside->addStretch();
        m_stepButtons[index] = button;
        m_stepNumbers[index] = number;
        m_stepTexts[index] = text;
        // The buttons of locked steps stay clickable; ShowStep ignores the click.
        connect(button, &QPushButton::clicked, this, [this, index] { ShowStep(index); });
        bar->addWidget(button);
        // Has to follow the three assignments above, since updateStepStyle takes the widgets from
        // those arrays.
        updateStepStyle(index, index == 0);
    }
    bar->addStretch();
    parentLayout->addLayout(bar);
}

QWidget* PromptGuideDialog::SetupInfoPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(12);
    layout->setContentsMargins(8, 8, 8, 8);
    auto* title = new QLabel(tr("核心信息"));
    title->setFixedHeight(32);
    Theme::SetStyle(title, "QLabel { color: @text; font-size: 16px; font-weight: bold; background: transparent; }");
    layout->addWidget(title);

    m_productName = LineEdit("productName", tr("例如:健力宝"));
    m_productCategory = LineEdit("productCategory", tr("例如:运动饮料"));
    m_sellingPoints = new QTextEdit;
    m_sellingPoints->setObjectName("sellingPoints");
    // Keeps pasted formatting out, as the facts are passed on as plain text.
    m_sellingPoints->setAcceptRichText(false);
    m_sellingPoints->setMinimumHeight(100);
    m_sellingPoints->setPlaceholderText(tr("请输入核心卖点，用逗号分隔"));
    Theme::SetStyle(m_sellingPoints, kFieldStyle);
    m_targetAudience = LineEdit("targetAudience", tr("例如:运动爱好者,户外活动者"));
    // The filter is there to swallow Enter in the single-line fields. It lets the selling points
    // through, where Enter starts a new line.
    for (QWidget* field : {static_cast<QWidget*>(m_productName), static_cast<QWidget*>(m_productCategory),
                           static_cast<QWidget*>(m_sellingPoints), static_cast<QWidget*>(m_targetAudience)})
        field->installEventFilter(this);

    // Translated once, while the page is built; the texts of region and type are also what onNext
    // passes on.
    QStringList regions, languages, types;
    for (const char* region : kRegions)
        regions << tr(region);
    for (const Language& language : kLanguages)
        languages << tr(language.item);
    for (const char* type : kVideoTypes)
        types << tr(type);
    m_salesRegion = Combo("salesRegion", regions);
    m_videoLanguage = Combo("videoLanguage", languages);
    m_videoType = Combo("videoType", types);

    auto* names = new QHBoxLayout;
    names->setSpacing(16);
    names->addLayout(Column(tr("产品名称"), m_productName));
    names->addLayout(Column(tr("产品类目"), m_productCategory));
    layout->addLayout(names);
    layout->addLayout(Column(tr("核心卖点"), m_sellingPoints));
    layout->addLayout(Column(tr("目标受众"), m_targetAudience));
    auto* choices = new QHBoxLayout;
    choices->setSpacing(16);
    choices->addLayout(Column(tr("销售/投放地区"), m_salesRegion));
    choices->addLayout(Column(tr("视频语言"), m_videoLanguage));
    choices->addLayout(Column(tr("视频类型"), m_videoType));
    layout->addLayout(choices);
    layout->addStretch();

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    auto* next = new QPushButton(tr("下一步>"));
    next->setObjectName("nextButton");
    // Enter in the dialog must not start a generation, so the button reacts only when it is
    // pressed itself.
    next->setAutoDefault(false);
    next->setCursor(Qt::PointingHandCursor);
    Theme::SetStyle(next, "QPushButton { background: @accent; color: @text; font-size: 14px; font-weight: bold; "
                          "border: none; border-radius: 6px; padding: 12px 24px; min-width: 120px; }"
                          "QPushButton:hover { background: @accentHover; }");
    connect(next, &QPushButton::clicked, this, &PromptGuideDialog::onNext);
    bottom->addWidget(next);
    layout->addLayout(bottom);
    return page;
}

// Gives a step's button, number and text their active or idle look. The selectors name the widget
// by its index, so the button's background doesn't spread to the labels inside it.
void PromptGuideDialog::updateStepStyle(int index, bool active)
{
    if (index < 0 || index >= kStepCount)
        return;
    const QString id = QString::number(index);
    Theme::SetStyle(m_stepButtons[index],
                    active ? QString("QPushButton#step_button_%1 { background: @accent; border: none; "
                                     "border-radius: 6px; } QPushButton#step_button_%1:hover { background: "
                                     "@accentHover; }")
                                 .arg(id)
                           : QString("QPushButton#step_button_%1 { background: @panel; border: none; "
                                     "border-radius: 6px; } QPushButton#step_button_%1:hover { background: @field; }")
                                 .arg(id));
    // The radius of 12 is half the label's fixed 24 by 24 size, which makes the number a circle.
    Theme::SetStyle(m_stepNumbers[index],
                    active ? QString("QLabel#step_number_%1 { border-radius: 12px; background: @text; color: @accent; "
                                     "font-size: 12px; font-weight: bold; }")
                                 .arg(id)
                           : QString("QLabel#step_number_%1 { border-radius: 12px; background: transparent; "
                                     "border: 1px solid @separator; color: @dimText; font-size: 12px; "
                                     "font-weight: bold; }")
                                 .arg(id));
    // Both arguments go into one arg() call: %1 becomes the index, %2 the colour name that the
    // theme resolves.
    Theme::SetStyle(m_stepTexts[index], QString("QLabel#step_text_%1 { color: %2; font-size: 14px; background: "
                                                "transparent; border: none; }")
                                            .arg(id, active ? "@text" : "@dimText"));
}

// Shows a step if it has been opened, and otherwise does nothing. Steps are never locked again, so
// the user can go back and forth between those already reached.
void PromptGuideDialog::ShowStep(int index)
{
    if (index < 0 || index >= kStepCount || !m_reachable[index])
        return;
    const QSize size = index == 1 ? kTallSize : kShortSize;
    // The size is fixed, so dialog and container have to change together: step 1 makes the dialog
    // 1109 by 782 and the container 1105 by 778.
    setFixedSize(size);
    m_container->setGeometry(QRect(QPoint(kFrame, kFrame), size - QSize(2 * kFrame, 2 * kFrame)));
    // The order has to match the step indices, as in kStepTexts and m_reachable.
    QWidget* pages[] = {m_infoPage, m_documents, m_prompt};
    m_stack->setCurrentWidget(pages[index]);
    for (int step = 0; step < kStepCount; ++step)
        updateStepStyle(step, step == index);
}

// Copies the form into both later pages, then opens the documents step. Fields aren't checked, so
// an empty one is passed on empty.
void PromptGuideDialog::onNext()
{
    ArticleInfo info;
    info.productName = m_productName->text();
    info.productCategory = m_productCategory->text();
    info.sellingPoints = m_sellingPoints->toPlainText();
    info.targetAudience = m_targetAudience->text();
    info.salesRegion = m_salesRegion->currentText();
    // The bound keeps the lookup inside the table: with no selection the index is -1, which
    // becomes 0 and gives "en"; the highest is 7, "th".
    info.videoLanguage = kLanguages[qBound(0, m_videoLanguage->currentIndex(), int(std::size(kLanguages)) - 1)].code;
    info.videoType = m_videoType->currentText();
    info.videoLength = videoLength;
    m_documents->articleInfo = info;
    m_prompt->articleInfo = info;
    m_reachable[1] = true;
    ShowStep(1);
    // Comes after articleInfo has been set on the page, so that the request is made from the facts
    // just entered.
    m_documents->GenerateDoc(0);
}

// The prompt page gets its document before it is shown, and only then is the third step opened.
void PromptGuideDialog::onDocumentSelected(const OneDocPage& doc)
{
    m_prompt->SetDocument(doc);
    m_reachable[2] = true;
    ShowStep(2);
}

void PromptGuideDialog::onDocumentConfirmed(const QString& text)
{
    // Emitted ahead of close(), so a directly connected receiver runs while the dialog is still
    // open.
    Q_EMIT documentConfirmed(text);
    close();
}

void PromptGuideDialog::showEvent(QShowEvent* event)
{
    FramelessDialog::showEvent(event);
    if (imagePath.isEmpty() || m_recognised)
        return;
    // Set before the request, so a failed recognition isn't repeated when the dialog is shown
    // again.
    m_recognised = true;
    m_waiting = new LoadingWidget(tr("图片商品识别中..."));
    // A temporary extra page of the stack; onImageInfoFinished takes it out again on success and
    // on failure.
    m_stack->addWidget(m_waiting);
    m_stack->setCurrentWidget(m_waiting);
    const QString token = U7VideoApp::GetU7VideoApp()->GetUserTokenWithTryLogin(nullptr);
    // Without a token nothing is asked. Code -1 takes the ordinary failure path, which brings back
    // the facts page to be filled in by hand.
    if (token.isEmpty()) {
        onImageInfoFinished(-1, {}, {});
        return;
    }
    const bool asked = U7VideoApp::GetU7VideoApp()->PictureTexts().ProductFacts(
        {imagePath}, token, this, [this](const cloud::AsyncAnswer<ArticleImageInfo>& answer) {
            onImageInfoFinished(answer.code, answer.message, answer.record);
        });
    // When the request wasn't started, finish here, or the waiting page would stay in place.
    if (!asked)
        onImageInfoFinished(-1, {}, {});
}

// Ends the recognition, whether answered or failed: the waiting page goes first, then a code of 0
// fills in the facts.
void PromptGuideDialog::onImageInfoFinished(int code, const QString& /*msg*/, const ArticleImageInfo& info)
{
    if (m_waiting) {
        // The first step button works during the wait, so the user may already have moved on, even
        // to the documents. The page is switched only if the waiting page is still the one on
        // view.
        if (m_stack->currentWidget() == m_waiting)
            m_stack->setCurrentWidget(m_infoPage);
        // removeWidget only takes the page out of the stack and doesn't delete it, hence the
        // deleteLater.
        m_stack->removeWidget(m_waiting);
        m_waiting->deleteLater();
        m_waiting = nullptr;
    }
    // On failure, whatever the user has typed stays as it is.
    if (code != 0)
        return;
    // Replaces the four text fields, including text typed during the wait; region, language and
    // type keep their choice.
    m_productName->setText(info.goodsName);
    m_productCategory->setText(info.goodsType);
    m_sellingPoints->setPlainText(info.corePoint);
    m_targetAudience->setText(info.targetUser);
}

// Stops Return and the keypad's Enter in line edits, which would otherwise travel up to QDialog,
// where Enter presses a default button. Other keys and other widgets go on to the base class.
bool PromptGuideDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(watched)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return FramelessDialog::eventFilter(watched, event);
}
