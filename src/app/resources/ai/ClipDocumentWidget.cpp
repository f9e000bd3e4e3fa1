/*
 * Shows a row of cards, one for each generated concept, and a second page on which a concept can
 * be edited before it is chosen. GenerateDoc(0) starts a new set and puts all cards into the
 * loading state; each finished task fills its card and starts the next, so the concepts are
 * written one after another. m_documents and m_cards run parallel by index, and m_set tells
 * reports of the current set from those of an abandoned one. Choosing a card or confirming an edit
 * emits documentSelected with the whole concept.
 */
#include "resources/ai/ClipDocumentWidget.h"

#include "foundation/BackgroundTaskManager.h"
#include "kit/Theme.h"
#include "kit/U7UIUtility.h"
#include "shell/controls/LoadingWidget.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The @ names in these styles are not Qt style sheet syntax, so the strings have to go through
// Theme::SetStyle rather than straight to setStyleSheet.
constexpr auto kChipStyle = "QLabel { background: @chip; color: @text; font-size: 12px; padding: 4px 12px; "
                            "border-radius: 12px; border: none; }";
constexpr auto kChooseStyle = "QPushButton { background: @text; color: @ink; font-size: 14px; font-weight: bold; "
                              "border: none; border-radius: 6px; padding: 12px 24px; min-width: 150px; }"
                              "QPushButton:hover { background: @lightHover; }"
                              "QPushButton:pressed { background: @lightPressed; }";
constexpr auto kEditButtonStyle =
    "QPushButton { background: @panel; border: 1px solid @line; border-radius: 6px; color: @text; font-size: 18px; }"
    "QPushButton:hover { background: @field; border-color: @accent; }"
    "QPushButton:pressed { background: @darkPressed; }";
constexpr auto kScrollStyle =
    "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"
    "QScrollBar:vertical { width: 8px; background: @control; }"
    "QScrollBar::handle:vertical { background: @focus; border-radius: 4px; min-height: 20px; }";
constexpr auto kLineEditStyle = "QLineEdit { background: @well; border: 1px solid @line; border-radius: 6px; "
                                "color: @text; font-size: 14px; padding: 10px 12px; }"
                                "QLineEdit:focus { border-color: @accent; }";
constexpr auto kTextStyle = "QLabel { color: @text; font-size: 14px; background: transparent; }";
// Dynamic property on a remove button that points to the line edit of its row; written in
// AddActionRow and read in onRemoveAction.
constexpr char kActionEdit[] = "actionEdit";
/// Wide enough for the longest field name, so that the edits line up.
constexpr int kEditChipWidth = 80;

QLabel* Chip(const QString& text)
{
    auto* chip = new QLabel(text);
    Theme::SetStyle(chip, kChipStyle);
    return chip;
}

QLabel* WrappedText(const QString& text, int fontSize = 14)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    Theme::SetStyle(label, QString("QLabel { color: @text; font-size: %1px; background: transparent; }").arg(fontSize));
    return label;
}

// Content must already have its layout when it is passed in: QScrollArea does not show a widget
// whose layout is added after setWidget. The scroll area takes ownership of it.
QScrollArea* NewScrollArea(QWidget* content)
{
    auto* scroll = new QScrollArea;
    // The content follows the width of the viewport, which makes long labels wrap; with the
    // horizontal bar off, anything wider could not be reached.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    Theme::SetStyle(scroll, kScrollStyle);
    return scroll;
}

QPushButton* ChooseButton()
{
    auto* button = new QPushButton(QObject::tr("选择此方案 >"));
    button->setObjectName("chooseButton");
    button->setCursor(Qt::PointingHandCursor);
    Theme::SetStyle(button, kChooseStyle);
    return button;
}

} // namespace

ClipDocumentWidget::ClipDocumentWidget(QWidget* parent) : QWidget(parent)
{
    SetupUI();
}

void ClipDocumentWidget::SetupUI()
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->setContentsMargins(8, 8, 8, 8);
    auto* title = new QLabel(tr("推荐方案"));
    title->setFixedHeight(32);
    Theme::SetStyle(title, "QLabel { color: @text; font-size: 16px; font-weight: bold; background: transparent; "
                           "border: none; }");
    layout->addWidget(title);
    m_stack = new QStackedWidget;
    layout->addWidget(m_stack, 1);

    m_listPage = new QWidget;
    auto* cards = new QHBoxLayout(m_listPage);
    cards->setContentsMargins(0, 0, 0, 0);
    // Filled with empty records up front, so that every card index is valid before anything has
    // been generated.
    m_documents = QList<OneDocPage>(kDocumentCount);
    for (int index = 0; index < kDocumentCount; ++index) {
        auto* card = new QWidget;
        card->setObjectName("doc_widgets_" + QString::number(index));
        // The selector names this one card. A plain QWidget rule would pass the background and
        // border on to all widgets inside it.
        Theme::SetStyle(
            card, QString("QWidget#%1 { background: @line; border: 1px solid @cardEdge; }").arg(card->objectName()));
        card->setAttribute(Qt::WA_StyledBackground);
        cards->addWidget(card, 1);
        m_cards << card;
    }
    m_editPage = new QWidget;
    SetupEditUI(m_editPage);
    m_stack->addWidget(m_listPage);
    m_stack->addWidget(m_editPage);
    m_stack->setCurrentWidget(m_listPage);
}

void ClipDocumentWidget::SetupEditUI(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(tr("编辑建议"));
    Theme::SetStyle(title, "QLabel { color: @text; font-size: 18px; font-weight: bold; background: transparent; "
                           "border: none; padding-bottom: 20px; }");
    layout->addWidget(title);

    auto* content = new QWidget;
    auto* rows = new QVBoxLayout(content);
    rows->setSpacing(20);
    rows->setContentsMargins(0, 0, 0, 0);
    // Each row holds the address of the member that the loop fills with its new edit. QT_TR_NOOP
    // only marks the names for translation; tr(name) in the loop looks them up.
    const std::tuple<const char*, const char*, QLineEdit**> fields[] = {
        {QT_TR_NOOP("场景"), "sceneEdit", &m_sceneEdit},
        {QT_TR_NOOP("主体"), "subjectEdit", &m_subjectEdit},
        {QT_TR_NOOP("光线"), "lightingEdit", &m_lightingEdit},
        {QT_TR_NOOP("镜头"), "lensEdit", &m_lensEdit},
        {QT_TR_NOOP("旁白风格"), "voiceoverStyleEdit", &m_voiceoverStyleEdit},
    };
    for (const auto& [name, objectName, edit] : fields) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->setAlignment(Qt::AlignTop);
        auto* chip = Chip(tr(name));
        chip->setFixedWidth(kEditChipWidth);
        *edit = new QLineEdit;
        (*edit)->setObjectName(objectName);
        Theme::SetStyle(*edit, kLineEditStyle);
        row->addWidget(chip);
        row->addWidget(*edit, 1);
        rows->addLayout(row);
    }
    auto* actionRow = new QHBoxLayout;
    actionRow->setSpacing(12);
    actionRow->setAlignment(Qt::AlignTop);
    auto* actionChip = Chip(tr("动作"));
    actionChip->setFixedWidth(kEditChipWidth);
    actionRow->addWidget(actionChip, 0, Qt::AlignTop);
    auto* actionColumn = new QVBoxLayout;
    actionColumn->setSpacing(8);
    // A layout of its own, holding nothing but action rows. Clearing it or walking through it
    // therefore never touches the add button, which sits beside it in actionColumn.
    m_actionRows = new QVBoxLayout;
    m_actionRows->setSpacing(8);
    actionColumn->addLayout(m_actionRows);
    auto* add = new QPushButton(tr("+ 添加动作"));
    add->setObjectName("addActionButton");
    add->setCursor(Qt::PointingHandCursor);
    Theme::SetStyle(add, "QPushButton { background: transparent; border: 1px dashed @line; border-radius: 6px; "
                         "color: @text; font-size: 14px; padding: 6px 12px; text-align: left; }"
                         "QPushButton:hover { border-color: @accent; background: @field; }");
    connect(add, &QPushButton::clicked, this, &ClipDocumentWidget::onAddAction);
    actionColumn->addWidget(add);
    actionRow->addLayout(actionColumn, 1);
    rows->addLayout(actionRow);
    rows->addStretch();
    layout->addWidget(NewScrollArea(content), 1);

    layout->addSpacing(20);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto* cancel = new QPushButton(tr("取消"));
    cancel->setObjectName("cancelEditButton");
    cancel->setFixedSize(100, 36);
    Theme::SetStyle(cancel, "QPushButton { background: @line; color: @text; font-size: 14px; "
                            "border: 1px solid @cardEdge; border-radius: 6px; }"
                            "QPushButton:hover { background: @raised; border-color: @groove; }"
                            "QPushButton:pressed { background: @control; }");
    auto* confirm = ChooseButton();
    // Replaces the name set by ChooseButton, so that this button can be told from those on the
    // cards.
    confirm->setObjectName("confirmEditButton");
    confirm->setFixedSize(150, 36);
    // With 12px of padding above and below, the fixed height of 36 would leave only 12px for 14px
    // text. The replaced piece must match kChooseStyle to the letter, including the trailing
    // space; otherwise nothing is removed and the padding stays.
    Theme::SetStyle(confirm, QString(kChooseStyle).replace("padding: 12px 24px; ", ""));
    connect(cancel, &QPushButton::clicked, this, &ClipDocumentWidget::onCancelEdit);
    connect(confirm, &QPushButton::clicked, this, &ClipDocumentWidget::onConfirmEdit);
    buttons->addWidget(cancel);
    buttons->addStretch();
    buttons->addWidget(confirm);
    layout->addLayout(buttons);
}

// Returns the card's layout ready for new content. The layout is created on first use and reused
// later, because a QWidget that already has a layout does not accept another through the
// constructor.
QVBoxLayout* ClipDocumentWidget::EmptyCard(int index)
{
    QWidget* card = m_cards[index];
    if (auto* layout = qobject_cast<QVBoxLayout*>(card->layout())) {
        U7UIUtility::ClearLayout(layout);
        return layout;
    }
    auto* layout = new QVBoxLayout(card);
    layout->setSpacing(12);
    layout->setContentsMargins(8, 8, 8, 8);
    return layout;
}

void ClipDocumentWidget::SetupLoadingUI(int index)
{
    // The indicator stays until SetupOneUI empties the card again.
    EmptyCard(index)->addWidget(new LoadingWidget(tr("方案生成中...")));
}

// Builds the card from m_documents[index] as it is now; the labels do not follow later changes, so
// the method has to run again after the record changes. An empty record gives empty texts and no
// action lines.
void ClipDocumentWidget::SetupOneUI(int index)
{
    const OneDocPage& document = m_documents[index];
    QVBoxLayout* layout = EmptyCard(index);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setSpacing(12);
    column->setContentsMargins(0, 0, 0, 0);
    auto* scene = WrappedText(document.scene, 16);
    scene->setObjectName("sceneLabel");
    column->addWidget(scene);
    auto* details = new QVBoxLayout;
    details->setSpacing(16);
    // The scene has no chip and stands above these rows in larger type. The voiceover style is not
    // shown on the card and appears only on the edit page.
    const std::pair<const char*, QString> rows[] = {
        {QT_TR_NOOP("主体"), document.subject},
        {QT_TR_NOOP("光线"), document.lighting},
        {QT_TR_NOOP("镜头"), document.lens},
    };
    for (const auto& [name, value] : rows) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(Chip(tr(name)), 0, Qt::AlignTop);
        row->addWidget(WrappedText(value), 1);
        details->addLayout(row);
    }
    auto* actionRow = new QHBoxLayout;
    actionRow->setSpacing(12);
    actionRow->setAlignment(Qt::AlignTop);
    // Neither the chip nor the action lines ask for more height than their text: the stretch below the list takes
    // what a tall card has left, instead of spreading the lines apart.
    auto* actionChip = Chip(tr("动作"));
    actionChip->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    actionRow->addWidget(actionChip, 0, Qt::AlignTop);
    auto* actions = new QVBoxLayout;
    actions->setSpacing(8);
    for (int number = 0; number < document.actions.size(); ++number) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->setAlignment(Qt::AlignTop);
        // Numbered from 1 for the reader, so actions[0] is shown as "1.".
        auto* ordinal = new QLabel(QString::number(number + 1) + ".");
        ordinal->setMinimumWidth(20);
        ordinal->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        Theme::SetStyle(ordinal, kTextStyle);
        auto* text = WrappedText(document.actions[number]);
        text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
        text->setMinimumHeight(40);
        row->addWidget(ordinal);
        row->addWidget(text, 1);
        actions->addLayout(row);
    }
    actionRow->addLayout(actions, 1);
    details->addLayout(actionRow);
    column->addLayout(details);
    column->addStretch();
    layout->addWidget(NewScrollArea(content), 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch();
    auto* choose = ChooseButton();
    auto* edit = new QPushButton("✎");
    edit->setObjectName("editButton");
    edit->setFixedSize(40, 40);
    edit->setCursor(Qt::PointingHandCursor);
    Theme::SetStyle(edit, kEditButtonStyle);
    // The lambda keeps the index rather than the concept, so a click sends what m_documents holds
    // at that moment.
    connect(choose, &QPushButton::clicked, this, [this, index] { Q_EMIT documentSelected(m_documents[index]); });
    connect(edit, &QPushButton::clicked, this, [this, index] {
        // The fields are filled before the page is shown, which replaces whatever an earlier edit
        // left in them.
        SetEditDocument(m_documents[index]);
        m_stack->setCurrentWidget(m_editPage);
    });
    buttons->addWidget(choose);
    buttons->addWidget(edit);
    layout->addLayout(buttons);
}

// Starts the task for one card. Index 0 also begins a new set, while higher indices continue the
// current one and are normally reached from onScriptGenerateFinished. An index outside the cards
// is ignored.
void ClipDocumentWidget::GenerateDoc(int index)
{
    if (index < 0 || index >= kDocumentCount)
        return;
    if (index == 0) {
        // Makes reports of earlier tasks stale. If set 3 is still being written when this makes it
        // 4, its next report arrives with 3 and is dropped, and its chain ends there.
        ++m_set;
        m_documents = QList<OneDocPage>(kDocumentCount);
        for (int card = 0; card < kDocumentCount; ++card)
            SetupLoadingUI(card);
    }
    // The task is named by its index, and onScriptGenerateFinished expects that text back as the
    // result to find the card.
    auto* task = new ScriptGenerationTask(QString::number(index));
    // Composed anew for each card, so a change to articleInfo during a set affects the cards that
    // are still to come.
    task->prompt = SceneDocDataUtil::ComposePrompt(articleInfo);
    task->silenceLimitMs = silenceLimitMs;
    // Connected before the task starts, so that a quick failure is heard too.
    connect(task, &BackgroundTask::taskFinished, this,
            [this, set = m_set](int code, const QString& message, const QVariant& result) {
                onScriptGenerateFinished(set, code, message, result);
            });
    BackgroundTaskManager::GetInstance()->RegisterTask(task);
}

void ClipDocumentWidget::onScriptGenerateFinished(int set, int code, const QString& message, const QVariant& result)
{
    // Must come before anything is written: a stale report could otherwise fill a card of the new
    // set and start a second chain alongside the current one.
    if (set != m_set)
        return;
    bool isIndex = false;
    // toInt returns 0 for text that is not a number, which would pass for the first card; isIndex
    // tells the two apart.
    const int index = result.toString().toInt(&isIndex);
    if (!isIndex || index < 0 || index >= kDocumentCount)
        return;
    // An answer without a concept leaves the record as this set began it, empty; the card is built all the same.
    if (code != 0)
        qDebug() << "A product-video concept was not written, code:" << code;
    else if (!SceneDocDataUtil::ParseDocumentStr(message, m_documents[index]))
        qDebug() << "A product-video concept could not be read from its answer";
    SetupOneUI(index);
    // Runs after a failure as well, so one missing concept does not leave the later cards loading.
    // The chain ends after index kDocumentCount - 1.
    if (index < kDocumentCount - 1)
        GenerateDoc(index + 1);
}

void ClipDocumentWidget::SetEditDocument(const OneDocPage& doc)
{
    // A full copy, so any field without an edit on this page still reaches documentSelected
    // unchanged, and typing does not alter the record in m_documents.
    m_editing = doc;
    m_sceneEdit->setText(doc.scene);
    m_subjectEdit->setText(doc.subject);
    m_lightingEdit->setText(doc.lighting);
    m_lensEdit->setText(doc.lens);
    m_voiceoverStyleEdit->setText(doc.voiceover_style);
    // Removes the rows of the previous edit, which would otherwise stay above the new ones.
    U7UIUtility::ClearLayout(m_actionRows);
    for (const QString& action : doc.actions)
        AddActionRow(action);
}

// Appends one editable row. The edit has to be added before the remove button, because
// onConfirmEdit reads the text from item 0 of each row.
void ClipDocumentWidget::AddActionRow(const QString& text)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->setContentsMargins(0, 0, 0, 0);
    auto* edit = new QLineEdit(text);
    edit->setObjectName("actionEdit");
    edit->setPlaceholderText(tr("输入动作描述"));
    Theme::SetStyle(edit, kLineEditStyle);
    auto* remove = new QPushButton("×");
    remove->setObjectName("removeActionButton");
    remove->setFixedSize(24, 24);
    remove->setCursor(Qt::PointingHandCursor);
    // The button remembers its edit and not a row number, since numbers shift when a row above is
    // removed. It is stored as QObject* because onRemoveAction reads it back as that type.
    remove->setProperty(kActionEdit, QVariant::fromValue(static_cast<QObject*>(edit)));
    Theme::SetStyle(remove, "QPushButton { background: transparent; border: none; color: @text; font-size: 18px; "
                            "font-weight: bold; } QPushButton:hover { color: @removeHover; }");
    connect(remove, &QPushButton::clicked, this, &ClipDocumentWidget::onRemoveAction);
    row->addWidget(edit, 1);
    row->addWidget(remove);
    m_actionRows->addLayout(row);
}

void ClipDocumentWidget::onAddAction()
{
    // A row left blank does no harm, as onConfirmEdit skips it.
    AddActionRow({});
}

// One slot serves all remove buttons: sender() tells which was clicked, its property gives the
// edit, and the row containing that edit is the one to remove. Called other than through a signal,
// it finds no sender and returns.
void ClipDocumentWidget::onRemoveAction()
{
    const QObject* edit = sender() ? sender()->property(kActionEdit).value<QObject*>() : nullptr;
    if (!edit)
        return;
    for (int at = 0; at < m_actionRows->count(); ++at) {
        QLayout* row = m_actionRows->itemAt(at)->layout();
        if (!row || row->indexOf(static_cast<const QWidget*>(edit)) < 0)
            continue;
        U7UIUtility::ClearLayout(row);
        // takeAt hands the layout item over to the caller, so it must be deleted here. Returning
        // at once also ends the loop, whose positions no longer fit after the removal.
        delete m_actionRows->takeAt(at);
        return;
    }
}

// Emits nothing and leaves the typed text in the fields; SetEditDocument overwrites it the next
// time a card is opened for editing.
void ClipDocumentWidget::onCancelEdit()
{
    m_stack->setCurrentWidget(m_listPage);
}

void ClipDocumentWidget::onConfirmEdit()
{
    m_editing.scene = m_sceneEdit->text();
    m_editing.subject = m_subjectEdit->text();
    m_editing.lighting = m_lightingEdit->text();
    m_editing.lens = m_lensEdit->text();
    m_editing.voiceover_style = m_voiceoverStyleEdit->text();
    // The copy still holds the actions it was opened with; without this the rows would be appended
    // after them.
    m_editing.actions.clear();
    for (int at = 0; at < m_actionRows->count(); ++at) {
        QLayout* row = m_actionRows->itemAt(at)->layout();
        // Tolerates an item that is not a row or has no edit in first place, and passes over it.
        auto* edit = row && row->count() ? qobject_cast<QLineEdit*>(row->itemAt(0)->widget()) : nullptr;
        // Blank rows are dropped and the order is kept: "run", "" and "stop" become two actions. A
        // row with only spaces is not empty and stays.
        if (edit && !edit->text().isEmpty())
            m_editing.actions << edit->text();
    }
    // The edited copy goes out only through this signal. m_documents and the card keep the
    // generated concept, so opening the same card again starts from that text.
    Q_EMIT documentSelected(m_editing);
    m_stack->setCurrentWidget(m_listPage);
}
