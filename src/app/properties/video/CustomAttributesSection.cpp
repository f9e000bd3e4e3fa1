/*
 * Lists the custom attributes of the one bound clip as rows with an editor and a remove button,
 * and turns each edit, removal or addition into a command for U7CommandManager. The handlers never
 * change the rows themselves: Sync, which runs at each page refresh, compares the clip's
 * attributes with m_rowsByName and makes, refills or drops rows to match. Rows are keyed by the
 * raw attribute name, which the handlers also capture, so an edit finds its attribute by name and
 * its clip through Clip() at that moment.
 */
#include "properties/video/CustomAttributesSection.h"

#include "clipmodel/U7TrackClip.h"
#include "editing/U7CommandManager.h"
#include "editing/U7Cutter.h"
#include "editing/commands/U7ClipCustomAttrCommand.h"
#include "editing/commands/U7ClipPropertyChangeCommand.h"
#include "kit/Labels.h"
#include "kit/Theme.h"
#include "kit/U7UIUtility.h"
#include "properties/video/AddCustomizeAttrDialog.h"
#include "properties/video/VideoBasePropertyBaseSub.h"
#include "shell/controls/DarkComboBox.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

using AttrType = CustomizeAttrManager::AttrType;

constexpr auto kRemoveStyle = "QPushButton {background: transparent;border: none;border-radius: 4px;padding: 0px;}"
                              "QPushButton:hover {background: rgba(255, 255, 255, 0.08);}"
                              "QPushButton:pressed {background: rgba(255, 255, 255, 0.14);}";

} // namespace

CustomAttributesSection::CustomAttributesSection(VideoBasePropertyBaseSub& page)
    : QWidget(&page), m_page(page), m_rows(new QVBoxLayout)
{
    setObjectName("customAttributes");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    Theme::SetStyle(line, "background-color:@edge;");
    column->addWidget(line);

    auto* header = new QHBoxLayout;
    header->addWidget(MakeLabel(tr("自定义属性"), this, "@text", 14));
    header->addStretch();
    auto* add = new QPushButton(tr("添加属性"), this);
    add->setObjectName("addAttrBtn");
    add->setFlat(true);
    add->setCursor(Qt::PointingHandCursor);
    Theme::SetStyle(add, "QPushButton { color: @info; border: none; background: transparent; font-size: 12px; }");
    header->addWidget(add);
    column->addLayout(header);
    auto* area = new QWidget(this);
    area->setObjectName("attrWidget");
    // m_rows was made without a parent in the initialiser list; this call gives it to the area,
    // which also becomes the parent of the rows added to it later.
    area->setLayout(m_rows);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(12);
    column->addWidget(area);
    connect(add, &QPushButton::clicked, this, &CustomAttributesSection::OnAddAttr);
    m_page.OnRefresh([this] { Sync(); });
}

// Null unless exactly one clip is bound, so with none or with several the callers do nothing. It
// is asked anew at each use because the page may bind other clips between two events.
U7TrackClip* CustomAttributesSection::Clip() const
{
    return m_page.Clips().size() == 1 ? m_page.Clips().front() : nullptr;
}

// The map is emptied last because the loop still reads its rows. With no names left in it, the
// next Sync makes each row anew, in the order of the clip's attributes.
void CustomAttributesSection::Clear()
{
    for (const auto& [name, row] : m_rowsByName)
        Drop(row);
    U7UIUtility::ClearLayout(m_rows);
    m_rowsByName.clear();
}

void CustomAttributesSection::Drop(const Row& row)
{
    // Hiding a row takes the focus from its editor, which then reports its value; by now another clip may be bound,
    // and it would take the value of this one.
    row.editor->blockSignals(true);
    row.row->hide();
    // Deletion waits for the event loop, so a drop that is reached from a signal of the row's own
    // button or editor does not destroy the sender while it is still emitting. The map entry is
    // left to the caller.
    row.row->deleteLater();
}

// Rows whose name and type still match are refilled in place, so an editor keeps its focus and
// half-typed text through a refresh. New rows go to the end of the layout. Without a single clip
// the rows stay as they are.
void CustomAttributesSection::Sync()
{
    const U7TrackClip* clip = Clip();
    if (!clip)
        return;
    QStringList names;
    for (const U7TrackClip::CustomizeAttr& attr : clip->GetCustomizeAttrs()) {
        const QString name = U7TrackClip::GetCustomizeRawName(attr);
        names.push_back(name);
        if (const auto row = m_rowsByName.find(name); row != m_rowsByName.end() && row->second.type == attr.type)
            ShowValue(row->second, attr.flag, attr.value);
        else {
            // Another type needs another kind of editor, so a row of the same name cannot be
            // reused and goes before its successor is made.
            if (row != m_rowsByName.end()) {
                Drop(row->second);
                m_rowsByName.erase(row);
            }
            CreateAttrUI(name, attr.type, attr.flag, attr.value);
        }
    }
    // Second pass, for attributes the clip no longer has: with rows A and C and a clip that holds
    // A and B, the first pass refills A and makes B, and this one drops C.
    for (auto row = m_rowsByName.begin(); row != m_rowsByName.end();) {
        if (names.contains(row->first)) {
            ++row;
            continue;
        }
        Drop(row->second);
        row = m_rowsByName.erase(row);
    }
}

void CustomAttributesSection::CreateAttrUI(const QString& name, AttrType type, bool flag, const QString& value)
{
    auto* row = new QWidget(this);
    row->setObjectName("attr_" + name);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QLabel* caption = MakeLabel(name, row);
    caption->setToolTip(name);
    layout->addWidget(caption, 3);

    QWidget* editor = nullptr;
    if (type == AttrType::String) {
        auto* edit = new QLineEdit(row);
        edit->setFixedHeight(30);
        Theme::SetStyle(edit, "QLineEdit {background: transparent;border: 1px solid @faintLine;border-radius: 4px;"
                              "font: 12px;color: @softText;}");
        // editingFinished also comes when the focus merely leaves the field. Only typing sets the
        // modified flag, so an untouched field sends no command, and clearing the flag keeps Enter
        // followed by a loss of focus from sending the same text twice.
        connect(edit, &QLineEdit::editingFinished, this, [this, name, edit] {
            if (edit->isModified())
                SetValue(name, edit->text());
            edit->setModified(false);
        });
        editor = edit;
    } else {
        auto* box = new DarkComboBox(row);
        if (type == AttrType::Bool) {
            box->addItems({"false", "true"});
            // activated comes from the user's choice only, not from setCurrentIndex. The index is
            // the value: "false" is sent as "0" and "true" as "1", so the order of the items
            // matters.
            connect(box, &QComboBox::activated, this,
                    [this, name](int index) { SetValue(name, QString::number(index)); });
        } else {
            // An enum's value text carries its options as well as the choice, so the whole list is
            // read back from the box and written with the new selection.
            connect(box, &QComboBox::activated, this, [this, name, box] {
                QStringList options;
                for (int i = 0; i < box->count(); ++i)
                    options.push_back(box->itemText(i));
                SetValue(name, AddCustomizeAttrDialog::EnumText(box->currentText(), options));
            });
        }
        editor = box;
    }
    editor->setObjectName("editor");
    layout->addWidget(editor, 7);
    auto* remove = new QPushButton(QIcon(Theme::Icon("Remove.png")), {}, row);
    remove->setObjectName("removeAttr");
    remove->setToolTip(tr("删除"));
    remove->setFixedWidth(28);
    Theme::SetStyle(remove, kRemoveStyle);
    connect(remove, &QPushButton::clicked, this, [this, name, type] { Remove(name, type); });
    layout->addWidget(remove);
    m_rows->addWidget(row);
    const Row& added = m_rowsByName[name] = {row, editor, type};
    ShowValue(added, flag, value);
}

// A Bool is shown from the flag and ignores the value; the other types are shown from the value
// and ignore the flag.
void CustomAttributesSection::ShowValue(const Row& row, bool flag, const QString& value)
{
    const QSignalBlocker quiet(row.editor);
    if (auto* edit = qobject_cast<QLineEdit*>(row.editor)) {
        // Text that the user is typing is left alone. In other cases the clip's value wins, and
        // setText clears the modified flag again.
        if (!edit->hasFocus() || !edit->isModified())
            edit->setText(value);
        return;
    }
    auto* box = static_cast<QComboBox*>(row.editor);
    if (row.type == AttrType::Bool)
        return box->setCurrentIndex(flag ? 1 : 0);
    auto [selection, options] = AddCustomizeAttrDialog::ReadEnumText(value);
    if (selection.isEmpty() && !options.isEmpty())
        selection = options.front();
    box->clear();
    box->addItems(options);
    box->setCurrentText(selection);
}

// All types arrive here as text: the typed string, "0" or "1", or the enum text with its options.
void CustomAttributesSection::SetValue(const QString& name, const QString& value)
{
    U7TrackClip* clip = Clip();
    if (!clip)
        return;
    auto* command = new U7ClipPropertyChangeCommand(&U7Cutter::Instance(), clip);
    command->SetProperty(U7TrackClip::ToCustomizeName(name).toStdString(), value.toStdString());
    U7CommandManager::Instance()->CallCommand(command);
}

void CustomAttributesSection::Remove(const QString& name, AttrType type)
{
    if (U7TrackClip* clip = Clip())
        U7CommandManager::Instance()->CallCommand(new U7ClipCustomAttrCommand(
            &U7Cutter::Instance(), clip, U7ClipCustomAttrCommand::OpType::Remove, name, type, false, {}));
}

void CustomAttributesSection::OnAddAttr()
{
    if (!Clip())
        return;
    QStringList taken;
    for (const U7TrackClip::CustomizeAttr& attr : Clip()->GetCustomizeAttrs())
        taken.push_back(U7TrackClip::GetCustomizeRawName(attr));
    AddCustomizeAttrDialog dialog(&m_page, taken);
    // The clip may go while the dialog is open: find it again afterwards.
    const QString id = Clip()->GetIDString();
    if (dialog.exec() != QDialog::Accepted || !Clip() || Clip()->GetIDString() != id)
        return;
    const QString name = dialog.GetAttrName();
    const AttrType type = dialog.GetAttrType();
    bool flag = false;
    QString value;
    // Only one of flag and value is filled, according to the type; the other keeps its empty
    // default.
    switch (type) {
    case AttrType::Bool: flag = dialog.GetDefaultBoolValue(); break;
    case AttrType::String: value = dialog.GetDefaultValue(); break;
    case AttrType::Enum: {
        const QStringList options = dialog.GetEnumOptions();
        if (options.isEmpty())
            return;
        // Without a chosen default the first option is taken, as ShowValue does: options a and b
        // with no choice are stored with a selected.
        const QString chosen = dialog.GetEnumDefaultValue();
        value = AddCustomizeAttrDialog::EnumText(chosen.isEmpty() ? options.front() : chosen, options);
        break;
    }
    }
    U7CommandManager::Instance()->CallCommand(new U7ClipCustomAttrCommand(
        &U7Cutter::Instance(), Clip(), U7ClipCustomAttrCommand::OpType::Add, name, type, flag, value));
}
