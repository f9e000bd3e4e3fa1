/*
 * Lays out a form for one new attribute and hands its fields to the caller through getters. The
 * chosen type decides which default editor shows, the name decides whether the form can be
 * confirmed, and the options text feeds the list of enumeration defaults. Two static helpers,
 * which need no dialog, turn a selection with its options into one stored text and back.
 */
#include "properties/video/AddCustomizeAttrDialog.h"

#include "kit/Labels.h"
#include "kit/Theme.h"
#include "shell/controls/DarkComboBox.h"
#include "shell/controls/U7ProcessPushButton.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace {

using AttrType = CustomizeAttrManager::AttrType;

constexpr int kFieldHeight = 30;
constexpr auto kLabelStyle = "color:@softText; background-color: transparent; font-size:12px; border: none;";
constexpr auto kFieldStyle = "#%1{ background-color:transparent; border-radius:4px; border: 1px solid @faintLine; "
                             "font-size:12px; color:@softText; }";

// "a| |b " gives a and b: split skips empty parts, and parts of spaces alone fall away after
// trimming. Duplicates stay.
QStringList SplitOptions(const QString& text)
{
    QStringList options;
    for (const QString& option : text.split('|', Qt::SkipEmptyParts)) {
        if (const QString trimmed = option.trimmed(); !trimmed.isEmpty())
            options.push_back(trimmed);
    }
    return options;
}

} // namespace

AddCustomizeAttrDialog::AddCustomizeAttrDialog(QWidget* parent, QStringList takenNames)
    : DialogBase(parent), m_taken(std::move(takenNames))
{
    setObjectName("AddCustomizeAttrDialog");
    setFixedSize(480, 380);
    setWindowModality(Qt::WindowModal);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 18, 22, 18);
    column->setSpacing(14);
    QLabel* title = MakeLabel(tr("添加自定义属性"), this, "@text", 14);
    title->setObjectName("titleLabel");
    column->addWidget(title);

    // These helpers append to the column at once, so the order of the calls below is the order on
    // screen.
    const auto label = [&](const QString& text) {
        auto* caption = new QLabel(text, this);
        Theme::SetStyle(caption, kLabelStyle);
        column->addWidget(caption);
        return caption;
    };
    const auto field = [&](const char* name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setFixedHeight(kFieldHeight);
        Theme::SetStyle(edit, QString(kFieldStyle).arg(name));
        column->addWidget(edit);
        return edit;
    };
    const auto combo = [&](const char* name, const QStringList& items) {
        auto* box = new DarkComboBox(this);
        box->setObjectName(name);
        box->setFixedHeight(kFieldHeight);
        box->addItems(items);
        column->addWidget(box);
        return box;
    };
    label(tr("属性名"));
    m_name = field("nameEdit");
    label(tr("属性类型"));
    // GetAttrType goes by position: 0 is boolean, 1 is string, and the rest is enumeration.
    // Reordering the items changes what they mean.
    m_type = combo("typeCombo", {tr("布尔型"), tr("字符串"), tr("枚举型")});
    m_defaultLabel = label(tr("默认值"));
    m_defaultText = field("defaultStringEdit");
    // Position 1 must stay "true" for GetDefaultBoolValue. The texts are not translated, because
    // GetDefaultValue returns them as they are.
    m_defaultBool = combo("defaultBoolCombo", {"false", "true"});
    m_optionsLabel = label(tr("枚举项"));
    m_options = field("enumOptionsEdit");
    m_enumDefaultLabel = label(tr("缺省值"));
    m_enumDefault = combo("enumDefaultCombo", {});
    column->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new U7ProcessPushButton(this, false);
    cancel->setObjectName("cancelButton");
    cancel->setText(tr("取消"));
    cancel->setFixedSize(84, 30);
    m_confirm = new U7ProcessPushButton(this, true);
    m_confirm->setObjectName("confirmButton");
    m_confirm->setText(tr("确认"));
    m_confirm->setFixedSize(104, 30);
    m_confirm->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(m_confirm);
    column->addLayout(buttons);

    connect(m_name, &QLineEdit::textChanged, this, &AddCustomizeAttrDialog::updateConfirm);
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        if (m_confirm->isEnabled())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_type, &QComboBox::currentIndexChanged, this, &AddCustomizeAttrDialog::updateDefaultEditorByType);
    connect(m_options, &QLineEdit::textChanged, this, &AddCustomizeAttrDialog::refreshEnumDefaultCombo);
    // The items were added before the connections, so no signal has set the first state: these
    // calls hide the editors of the other types and disable confirming while the name is empty.
    updateDefaultEditorByType();
    updateConfirm();
}

// The trimmed name is matched exactly, with case: if "age" is taken, " age " is refused and "Age"
// is accepted.
void AddCustomizeAttrDialog::updateConfirm()
{
    // Rows and stored keys go by the name, so a second attribute of a name would overwrite the first.
    const QString name = GetAttrName();
    const bool acceptable = !name.isEmpty() && !m_taken.contains(name);
    m_confirm->setEnabled(acceptable);
    m_confirm->setEnable(acceptable);
}

void AddCustomizeAttrDialog::updateDefaultEditorByType()
{
    const AttrType type = GetAttrType();
    m_defaultLabel->setVisible(type != AttrType::Enum);
    m_defaultBool->setVisible(type == AttrType::Bool);
    m_defaultText->setVisible(type == AttrType::String);
    for (QWidget* part : std::initializer_list<QWidget*>{m_optionsLabel, m_options, m_enumDefaultLabel, m_enumDefault})
        part->setVisible(type == AttrType::Enum);
    m_defaultText->setPlaceholderText({});
    if (type == AttrType::Enum) {
        m_options->setPlaceholderText(tr("使用 | 分隔，例如：男|女|未知"));
        refreshEnumDefaultCombo();
    }
}

void AddCustomizeAttrDialog::refreshEnumDefaultCombo()
{
    // The choice is carried over by its text, not its position. With b chosen, "a|b" becoming
    // "c|a|b" keeps b; removing b falls back to the first option, and no options leave index -1
    // and an empty text.
    const QString chosen = m_enumDefault->currentText();
    const QSignalBlocker quiet(m_enumDefault);
    m_enumDefault->clear();
    m_enumDefault->addItems(GetEnumOptions());
    const int index = m_enumDefault->findText(chosen, Qt::MatchExactly | Qt::MatchCaseSensitive);
    m_enumDefault->setCurrentIndex(index >= 0 ? index : (m_enumDefault->count() > 0 ? 0 : -1));
}

QString AddCustomizeAttrDialog::GetAttrName() const
{
    return m_name->text().trimmed();
}

CustomizeAttrManager::AttrType AddCustomizeAttrDialog::GetAttrType() const
{
    switch (m_type->currentIndex()) {
    case 0: return AttrType::Bool;
    case 1: return AttrType::String;
    default: return AttrType::Enum;
    }
}

bool AddCustomizeAttrDialog::GetDefaultBoolValue() const
{
    return m_defaultBool->currentIndex() == 1;
}

QString AddCustomizeAttrDialog::GetDefaultValue() const
{
    // For an enumeration this reads the hidden text field; the default picked from the options
    // comes from GetEnumDefaultValue.
    return GetAttrType() == AttrType::Bool ? m_defaultBool->currentText() : m_defaultText->text();
}

QStringList AddCustomizeAttrDialog::GetEnumOptions() const
{
    return SplitOptions(m_options->text());
}

QString AddCustomizeAttrDialog::GetEnumDefaultValue() const
{
    return m_enumDefault->currentText().trimmed();
}

QString AddCustomizeAttrDialog::EnumText(const QString& selection, const QStringList& options)
{
    // Selection b with options a and b gives "b||a|b". The selection must not hold "||" itself,
    // since ReadEnumText cuts at the first one.
    return selection + "||" + options.join('|');
}

std::pair<QString, QStringList> AddCustomizeAttrDialog::ReadEnumText(const QString& text)
{
    // "b||a|b" is cut at 1: the selection is b, and the text from 3 on splits into a and b.
    const qsizetype bars = text.indexOf("||");
    if (bars < 0) {
        // Text without the separator is a bare selection and becomes its own single option; blank
        // text has no options.
        const QString trimmed = text.trimmed();
        return {text, trimmed.isEmpty() ? QStringList() : QStringList{trimmed}};
    }
    const QString selection = text.left(bars);
    QStringList options = SplitOptions(text.mid(bars + 2));
    // An empty list still offers the selection: "b||" gives b and the one option b. A selection
    // missing from a filled list is not added.
    if (options.isEmpty() && !selection.trimmed().isEmpty())
        options.push_back(selection.trimmed());
    return {selection, options};
}
