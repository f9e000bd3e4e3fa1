/*
 * Builds the dialogs that create a guide line and that save, overwrite and delete guide templates.
 * Each constructor hands its title and height to the shared base and then fills the base's column;
 * those that need an answer end with AddButtons. Where input can be wrong, accept() is overridden
 * to check it and returns the user to the field instead of closing. The template dialogs work on
 * the one PreviewReferenceLine instance, and SaveGuidesAsTemplate chains two of them into a single
 * dialogue with the user.
 */
#include "editor/dialogs/ReferenceLineDialogs.h"

#include "compositor/PreviewReferenceLine.h"
#include "kit/Buttons.h"
#include "kit/Labels.h"
#include "kit/LineEdit.h"
#include "kit/Prompts.h"
#include "kit/U7UIUtility.h"

#include <QBoxLayout>
#include <QIntValidator>
#include <QRadioButton>
#include <QScrollArea>

namespace {

constexpr int kDialogWidth = 480;
constexpr int kControlHeight = 30;

// With the focus in the field and its text selected, the next key typed replaces the refused or
// proposed value.
void AskAgain(QLineEdit* field)
{
    field->setFocus();
    field->selectAll();
}

} // namespace

ReferenceLineDialog::ReferenceLineDialog(const QString& title, int height, QWidget* parent)
    : DialogBase(parent), m_column(new QVBoxLayout(this))
{
    setFixedSize(kDialogWidth, height);
    m_column->setContentsMargins(20, 16, 20, 16);
    m_column->setSpacing(12);
    m_column->addLayout(MakeTitleRow(title));
}

// Call it last: the stretch added here pushes the buttons to the bottom, so contents added later
// would land below them.
void ReferenceLineDialog::AddButtons(const QString& yes, const QString& no)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addStretch();
    // The member pointer names QDialog's slot, but the call is still virtual: a click on the first
    // button runs the accept() override of the derived dialog, and with it that dialog's check.
    const auto add = [this, row](QPushButton* button, void (QDialog::*answer)()) {
        button->setMinimumSize(72, kControlHeight);
        connect(button, &QPushButton::clicked, this, answer);
        row->addWidget(button);
        return button;
    };
    add(new PrimaryPushButton(yes, this), &QDialog::accept)->setDefault(true);
    add(new PushButton(no, this), &QDialog::reject);
    m_column->addStretch();
    m_column->addLayout(row);
}

CreateReferenceLineDialog::CreateReferenceLineDialog(QWidget* parent)
    : ReferenceLineDialog(tr("创建一条新的参考线"), 300, parent),
      m_swatch(new QPushButton("▼", this)),
      m_vertical(new QRadioButton(tr("竖排"), this)),
      m_range(MakeLabel({}, this, "@softText")),
      m_position(new LineEdit(this))
{
    m_swatch->setFixedHeight(kControlHeight);
    // Push buttons in a dialog are auto-default, so with the focus here Enter would open the
    // colour choice instead of confirming.
    m_swatch->setAutoDefault(false);
    m_swatch->setCursor(Qt::PointingHandCursor);
    connect(m_swatch, &QPushButton::clicked, this, [this] { setColor(Prompts::Color(this, tr("选择颜色"), m_color)); });
    auto* reset = new TransparentToolButton(QIcon(Theme::Icon("Reset.png")), this);
    connect(reset, &QToolButton::clicked, this, [this] { setColor(ReferenceLineGuide::kDefaultColor); });
    QHBoxLayout* colors = AddRow(tr("颜色"));
    colors->addWidget(m_swatch, 1);
    colors->addWidget(reset);

    Theme::SetStyle(
        this, "QRadioButton { color: @softText; spacing: 8px; }"
              "QRadioButton::indicator { width: 12px; height: 12px; border-radius: 8px; border: 2px solid @focus; }"
              "QRadioButton::indicator:checked { border-color: @accent; background: @accent; }");
    m_vertical->setChecked(true);
    // Radio buttons with the same parent exclude each other, so choosing the horizontal one also
    // toggles this one; a single connection covers both directions.
    connect(m_vertical, &QRadioButton::toggled, this, &CreateReferenceLineDialog::updatePositionRange);
    QHBoxLayout* directions = AddRow(tr("方向"));
    directions->addWidget(m_vertical);
    directions->addWidget(new QRadioButton(tr("横排"), this), 1);

    m_position->setObjectName("referenceLinePositionEdit");
    m_position->setText("0");
    Column().addWidget(m_range);
    Column().addWidget(m_position);
    AddButtons(tr("确定"), tr("取消"));

    setColor(PreviewReferenceLine::Instance().LastUsedColor());
    // The initial check above came before the connection, so the range text and the validator are
    // set up here for the first time.
    updatePositionRange();
    AskAgain(m_position);
}

QHBoxLayout* CreateReferenceLineDialog::AddRow(const QString& caption)
{
    QLabel* label = MakeLabel(caption, this, "@softText");
    label->setMinimumWidth(60);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    Column().addLayout(row);
    return row;
}

void CreateReferenceLineDialog::setSceneSize(int width, int height)
{
    // At least 1 by 1, so that a size of 0 by 0 still leaves the range 0 to 1.
    m_sceneSize = QSize(width, height).expandedTo({1, 1});
    updatePositionRange();
}

ReferenceLineDirection CreateReferenceLineDialog::direction() const
{
    return m_vertical->isChecked() ? ReferenceLineDirection::Vertical : ReferenceLineDirection::Horizontal;
}

// Text that is not a number reads as 0; the value is dependable once accept() has let the dialog
// close.
int CreateReferenceLineDialog::position() const
{
    return m_position->text().toInt();
}

void CreateReferenceLineDialog::accept()
{
    // The validator alone is not enough, because it lets an empty field stand while typing, and a
    // change of direction keeps the old text. 1500 fits a vertical line in a 1920 by 1080 scene;
    // after a switch to horizontal the limit is 1080 and the same text is refused here.
    bool isNumber = false;
    const int value = m_position->text().toInt(&isNumber);
    if (isNumber && value >= 0 && value <= MaxPosition())
        QDialog::accept();
    else
        AskAgain(m_position);
}

void CreateReferenceLineDialog::setColor(const QColor& color)
{
    // An invalid colour leaves the current one and its swatch as they were.
    if (!color.isValid())
        return;
    m_color = color;
    Theme::SetStyle(m_swatch, QString("QPushButton { background: %1; border: 1px solid @faintLine; border-radius: 4px;"
                                      " text-align: right; padding-right: 10px; color: @softText; font-size: 10px; }"
                                      "QPushButton:hover { border-color: @accent; }")
                                  .arg(color.name()));
}

int CreateReferenceLineDialog::MaxPosition() const
{
    // A vertical line is placed along the width, a horizontal one along the height. The limit
    // itself is allowed, so a width of 1920 accepts 0 to 1920.
    return m_vertical->isChecked() ? m_sceneSize.width() : m_sceneSize.height();
}

void CreateReferenceLineDialog::updatePositionRange()
{
    m_range->setText(tr("位置 (0 - %1)").arg(MaxPosition()));
    // The field does not delete a validator that is replaced, so without this each change of
    // direction or size would leave one more child behind. On the first call there is none, and
    // deleting null does nothing.
    delete m_position->validator();
    m_position->setValidator(new QIntValidator(0, MaxPosition(), m_position));
}

SaveReferenceLineTemplateDialog::SaveReferenceLineTemplateDialog(QWidget* parent)
    : ReferenceLineDialog(tr("保存为参考线模板"), 188, parent), m_name(new LineEdit(this))
{
    m_name->setObjectName("referenceLineTemplateNameEdit");
    Column().addWidget(MakeLabel(tr("为自定义参考线模板命名"), this, "@softText"));
    Column().addWidget(m_name);
    AddButtons(tr("保存"), tr("取消"));
}

void SaveReferenceLineTemplateDialog::setSuggestedName(const QString& name)
{
    m_name->setText(name.trimmed());
    AskAgain(m_name);
}

// Trimmed here as well as in the suggestion, so the check for blanks, the search for an existing
// name and the saving all see the same text.
QString SaveReferenceLineTemplateDialog::templateName() const
{
    return m_name->text().trimmed();
}

void SaveReferenceLineTemplateDialog::accept()
{
    if (templateName().isEmpty())
        AskAgain(m_name);
    else
        QDialog::accept();
}

OverwriteReferenceLineTemplateDialog::OverwriteReferenceLineTemplateDialog(QWidget* parent)
    : ReferenceLineDialog("Veldra", 168, parent)
{
    QLabel* message = MakeLabel(tr("此名称已被使用。覆盖现有的预设？"), this);
    message->setWordWrap(true);
    Column().addWidget(message);
    AddButtons(tr("是"), tr("否"));
}

ManageReferenceLineTemplateDialog::ManageReferenceLineTemplateDialog(QWidget* parent)
    : ReferenceLineDialog(tr("管理参考线模板"), 360, parent), m_rows(new QVBoxLayout)
{
    auto* list = new QWidget;
    list->setObjectName("list");
    // The layout goes in before setWidget, as QScrollArea requires; setWidget then takes ownership
    // of the parentless list.
    list->setLayout(m_rows);
    m_rows->setContentsMargins(0, 6, 4, 0);
    auto* scroll = new QScrollArea(this);
    // The list follows the width of the view, which matters because there is no horizontal scroll
    // bar to reach anything beyond it.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    Theme::SetStyle(scroll, "QScrollArea { background: transparent; border: none; border-top: 1px solid @line; }"
                            "#list { background: transparent; }");
    Column().addWidget(MakeLabel(tr("名称"), this, "@dimText"));
    Column().addWidget(scroll, 1);
    rebuildTemplateList();
}

void ManageReferenceLineTemplateDialog::rebuildTemplateList()
{
    U7UIUtility::ClearLayout(m_rows);
    const auto templates = PreviewReferenceLine::Instance().Templates();
    for (std::size_t index = 0; index < templates.size(); ++index) {
        QLabel* name = MakeLabel(templates[index].name, this, "@softText");
        // A long name must not push its button out of sight.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto* remove = new TransparentToolButton(QIcon(Theme::Icon("Dustbin.png")), this);
        remove->setObjectName("removeButton");
        remove->setToolTip(tr("删除"));
        // The button holds a position, not a name. After the removal of 1 from 0, 1, 2 the last
        // template moves to 1, so the rows are made anew to give each button its current index.
        connect(remove, &QToolButton::clicked, this, [this, index] {
            PreviewReferenceLine::Instance().RemoveTemplateAt(index);
            rebuildTemplateList();
        });
        auto* row = new QHBoxLayout;
        row->addWidget(name, 1);
        row->addWidget(remove);
        m_rows->addLayout(row);
    }
    // Takes up the spare height, so that a short list stays at the top.
    m_rows->addStretch();
}

// Runs until a name is saved or the name dialog is cancelled, which changes nothing. A free name
// is saved at once; a taken one needs a yes to the overwrite question. The same dialog object is
// shown again after a no.
void SaveGuidesAsTemplate(QWidget* parent)
{
    PreviewReferenceLine& guides = PreviewReferenceLine::Instance();
    SaveReferenceLineTemplateDialog dialog(parent);
    dialog.setSuggestedName(guides.NextCustomTemplateName());
    while (dialog.exec() == QDialog::Accepted) {
        // A negative index means that no template has this name.
        const int existing = guides.FindTemplateIndexByName(dialog.templateName());
        if (existing < 0) {
            guides.SaveCurrentLinesAsTemplate(dialog.templateName());
            return;
        }
        if (OverwriteReferenceLineTemplateDialog(parent).exec() == QDialog::Accepted) {
            guides.OverwriteTemplateAt(existing);
            return;
        }
        // After a no, the declined name returns to the field selected, ready to be edited or
        // replaced.
        dialog.setSuggestedName(dialog.templateName());
    }
}
