/*
 * Builds the page on which a user describes a picture, picks a style, a size and a count, and
 * sends the job off. Ui_aiDrawnWidget creates the controls, AiDrawnWidget reads them, and
 * PageT2IWidget puts that form beside the list of results. A press of the process button runs the
 * checks, emits switchToResult so that the page turns to the list, and then hands the list a
 * closure that makes the cloud call. The controls exist only once SetupContentUI has run, and
 * SubmitThrough has to be called before a submission can leave the form.
 */
#include "resources/ai/PageT2IWidget.h"

#include "api/Deployment.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "resources/ai/T2IResultWidget.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/DarkComboBox.h"
#include "shell/controls/U7ProcessPushButton.h"
#include "shell/controls/U7TextEdit.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// Indexed by m_style, so the order has to match the button array in ChooseStyle: style 1
// highlights AnimeStyleButton and sends "anime".
constexpr const char* kStyles[] = {"realist", "anime", "handDrawn"};
// The @ names are theme colours and not style sheet syntax, so these strings have to be applied
// through Theme::SetStyle.
constexpr char kSelected[] = "QPushButton { background-color: @accent; border-radius: 4px; font-size: 12px;"
                             " color: @text; }";
constexpr char kUnselected[] = "QPushButton { background-color: @line; border-radius: 4px; font-size: 12px;"
                               " color: @idleText; }";

QLabel* RowLabel(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFixedHeight(30);
    label->setMaximumWidth(50);
    return label;
}

DarkComboBox* RowBox(const char* name, QWidget* parent)
{
    auto* box = new DarkComboBox(parent);
    box->setObjectName(name);
    box->setMinimumHeight(30);
    return box;
}

// The row joins the column at once, so rows stand in the order of the calls and the column owns
// the layout from then on.
QHBoxLayout* Row(const char* name, QVBoxLayout* column)
{
    auto* row = new QHBoxLayout();
    row->setObjectName(name);
    row->setContentsMargins(15, 0, 0, 0);
    column->addLayout(row);
    return row;
}

} // namespace

void Ui_aiDrawnWidget::setupUi(QWidget* form)
{
    form->setObjectName("aiDrawnWidget");
    form->resize(616, 500);
    form->setMaximumHeight(500);
    auto* column = new QVBoxLayout(form);
    textEdit = new U7TextEdit(form);
    textEdit->setObjectName("textEdit");
    textEdit->setMinimumHeight(130);
    textEdit->setMaximumHeight(300);
    column->addWidget(textEdit);

    QHBoxLayout* style = Row("horizontalLayout_Style", column);
    labelStyle = RowLabel("labelStyle", form);
    style->addWidget(labelStyle);
    // Pairs the address of each member with an object name, so that the loop can fill the fields.
    // Left to right, the buttons stand for styles 0, 1 and 2.
    for (auto [button, name] : {std::pair{&RealisticStyleButton, "RealisticStyleButton"},
                                {&AnimeStyleButton, "AnimeStyleButton"},
                                {&HandPaintButton, "HandPaintButton"}}) {
        *button = new QPushButton(form);
        (*button)->setObjectName(name);
        (*button)->setMinimumSize(80, 30);
        style->addWidget(*button);
    }
    // One entry per row of label and box, top to bottom. A new row needs its entry here and the
    // text of its label in retranslateUi.
    const std::tuple<const char*, const char*, QLabel**, const char*, DarkComboBox**> rows[] = {
        {"horizontalLayout_ImageQuality", "labelQuality", &labelQuality, "comboBox_ImageQuality",
         &comboBox_ImageQuality},
        {"horizontalLayout_ImageSize", "labelSize", &labelSize, "comboBox_ImageSize", &comboBox_ImageSize},
        {"horizontalLayout_modelArea", "label_model", &label_model, "comboBox_modelName", &comboBox_modelName},
        {"horizontalLayout_Count", "labelCount", &labelCount, "comboBox_count", &comboBox_count},
    };
    for (const auto& [rowName, labelName, label, boxName, box] : rows) {
        QHBoxLayout* row = Row(rowName, column);
        *label = RowLabel(labelName, form);
        *box = RowBox(boxName, form);
        row->addWidget(*label);
        row->addWidget(*box);
    }
    // Has to come last: it writes to the labels and buttons made above, whose pointers are null
    // before.
    retranslateUi(form);
}

void Ui_aiDrawnWidget::retranslateUi(QWidget* form)
{
    form->setWindowTitle("Form");
    labelStyle->setText(QObject::tr("风格选择"));
    RealisticStyleButton->setText(QObject::tr("写实风格"));
    AnimeStyleButton->setText(QObject::tr("卡通风格"));
    HandPaintButton->setText(QObject::tr("手绘风格"));
    labelQuality->setText(QObject::tr("图片质量"));
    labelSize->setText(QObject::tr("图片尺寸"));
    label_model->setText(QObject::tr("模型选择"));
    labelCount->setText(QObject::tr("生成数量"));
}

AiDrawnWidget::AiDrawnWidget(QWidget* parent) : PropertyContentWidgetBase(parent)
{
    // The ui pointers are null until SetupContentUI returns, so the lines below depend on this
    // one. Called from the constructor, the virtual SetupContentUI resolves to this class's own
    // version.
    SetupUI(SetupContentUI(), tr("Start Generate"));
    ChooseStyle(0);
    ui.comboBox_ImageSize->addItems({"16:9", "9:16", "1:1"});
    ui.comboBox_ImageQuality->addItems({"480p", "720p", "1080p"});
    ui.comboBox_count->addItems({"1", "2", "3", "4"});
    ui.comboBox_modelName->addItem(tr("Veldra"));
    // Hidden boxes keep their current text, and onGenerateImageByTextButton still reads quality
    // and model from them. Their items are therefore needed although the user can't change them.
    for (QWidget* hidden : std::initializer_list<QWidget*>{ui.label_model, ui.comboBox_modelName, ui.labelQuality,
                                                           ui.comboBox_ImageQuality})
        hidden->hide();
    connect(ui.RealisticStyleButton, &QPushButton::pressed, this, &AiDrawnWidget::onRealisticStyleButtonClicked);
    connect(ui.AnimeStyleButton, &QPushButton::pressed, this, &AiDrawnWidget::onAnimeStyleButtonClicked);
    connect(ui.HandPaintButton, &QPushButton::pressed, this, &AiDrawnWidget::onHandDrawnStyleButtonClicked);
    connect(ProcessButton(), &QPushButton::pressed, this, &AiDrawnWidget::onGenerateImageByTextButton);
}

// Each call builds a new set of controls and points ui at it, so it is meant to run once, from the
// constructor.
QWidget* AiDrawnWidget::SetupContentUI()
{
    auto* content = new QWidget();
    ui.setupUi(content);
    ui.textEdit->ApplyStyleSheet();
    ui.textEdit->setPlaceholderText(tr("添加灵感描述"));
    ui.textEdit->setAcceptRichText(false);
    return content;
}

void AiDrawnWidget::retranslateUi()
{
    // The text edit's parent is the content widget that setupUi was given, which isn't kept in a
    // field.
    ui.retranslateUi(ui.textEdit->parentWidget());
    ui.textEdit->setPlaceholderText(tr("添加灵感描述"));
    // Renames the item in place, which leaves the selection as it was.
    ui.comboBox_modelName->setItemText(0, tr("Veldra"));
    ProcessButton()->setText(tr("Start Generate"));
}

// Restyles all three buttons, so that one alone looks selected: style 2 gives HandPaintButton the
// accent and the other two the plain look. The value must stay within 0 to 2, because it later
// indexes kStyles.
void AiDrawnWidget::ChooseStyle(int style)
{
    m_style = style;
    const QPushButton* buttons[] = {ui.RealisticStyleButton, ui.AnimeStyleButton, ui.HandPaintButton};
    for (int index = 0; index < 3; ++index)
        Theme::SetStyle(const_cast<QPushButton*>(buttons[index]), index == style ? kSelected : kUnselected);
}

// Puts the hidden boxes back to their first item as well, since their values are part of a
// submission. The list of results is left alone.
void AiDrawnWidget::ResetUI()
{
    ui.textEdit->clear();
    for (DarkComboBox* box :
         {ui.comboBox_ImageSize, ui.comboBox_ImageQuality, ui.comboBox_count, ui.comboBox_modelName})
        box->setCurrentIndex(0);
    ChooseStyle(0);
}

void AiDrawnWidget::onGenerateImageByTextButton()
{
    // Runs before the form is read; a refused press ends here without a message.
    if (!AcceptProcessClick())
        return;
    const int count = ui.comboBox_count->currentText().toInt();
    const QString prompt = ui.textEdit->toPlainText().trimmed();
    const QString ratio = ui.comboBox_ImageSize->currentText();
    const QString quality = ui.comboBox_ImageQuality->currentText();
    const QString model = ui.comboBox_modelName->currentText();
    const QString style = kStyles[m_style];
    // The prompt was trimmed above, so one made of spaces or line breaks counts as empty.
    if (prompt.isEmpty()) {
        Prompts::Information(this, tr("Please give hint word"), tr("Please give hint word for picture discription"));
        return;
    }
    m_prompt = prompt;
    // Emitted before the token is fetched, so the page already shows the results when the login is
    // tried, and stays there if no token comes back.
    Q_EMIT switchToResult();
    U7VideoApp* app = U7VideoApp::GetU7VideoApp();
    const QString token = app->GetUserTokenWithTryLogin();
    // m_results is null when no list was set or when the list has been destroyed.
    if (token.isEmpty() || !m_results)
        return;
    // Captures copies of the values, so edits to the form can't change this job, whenever the list
    // runs the closure.
    m_results->Submit([=] {
        U7VideoApp::GetU7VideoApp()->TextToVideoSubmitGenerate(token, count, prompt, "TextToImage", model, {},
                                                               "NoImage", "NoImage", ratio, quality, style, {}, {});
    });
}

// The list is held through a QPointer: it isn't owned here, and the pointer turns null when the
// list is deleted.
void AiDrawnWidget::SubmitThrough(GenerationResultWidget* results)
{
    m_results = results;
}

PageT2IWidget::PageT2IWidget(QWidget* parent)
    : PageAIWidgetBase(parent), m_form(new AiDrawnWidget()), m_results(new AiDrawingResultWidget())
{
    // The order of the two calls fixes the title indices that retranslateSubPageTitles uses: 0 for
    // the form, 1 for the results.
    AddSubPage(cloud::IsCommerceEdition() ? tr("商品图片") : tr("生成图片"), m_form);
    AddSubPage(tr("生成结果"), m_results);
    m_form->SubmitThrough(m_results);
    connect(m_form, &AiDrawnWidget::switchToResult, this, &PageT2IWidget::onSwitchToResult);
}

// Runs ahead of the base class destructors, in which Qt deletes child widgets, so the list can
// still be called.
PageT2IWidget::~PageT2IWidget()
{
    m_results->ClearResult();
}

void PageT2IWidget::retranslateSubPageTitles()
{
    setSubPageTitle(0, cloud::IsCommerceEdition() ? tr("商品图片") : tr("生成图片"));
    setSubPageTitle(1, tr("生成结果"));
}

void PageT2IWidget::onSwitchToResult()
{
    SwitchToSubPage(m_results);
}
