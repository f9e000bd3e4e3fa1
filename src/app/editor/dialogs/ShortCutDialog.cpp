/*
 * Shows a read-only sheet of keyboard shortcuts in two columns, built once from constant tables
 * when the dialog is constructed. Each table row becomes a grid row with the translated action at
 * the left and its keys, as text or pictures, at the right. The interface language is read once
 * and passed down to choose between the pictures. To change the sheet, edit the tables; nothing
 * here binds a key to an action.
 */
#include "editor/dialogs/ShortCutDialog.h"

#include "editor/EditorServices.h"
#include "kit/Labels.h"
#include "kit/Translations.h"

#include <QBoxLayout>
#include <QGridLayout>

#include <span>

namespace {

/// One part of a key combination: a text as it stands ("Ctrl B"), or a picture of a key.
struct KeyPart {
    const char* text = nullptr;
    /// The picture's name, and its name in the English interface where that differs.
    const char* picture = nullptr;
    // Null means that one picture serves both languages.
    const char* englishPicture = nullptr;
};

// The name becomes the object name of the action's label, so style sheets or lookups by name see
// the spelling in the table.
struct Shortcut {
    const char* name;
    /// Untranslated; null for a row without a text.
    const char* action;
    // At most two parts, shown in this order. Parts left out have null text and null picture, and
    // MakeColumn skips them.
    KeyPart keys[2] = {};
};

constexpr KeyPart kShift{.picture = "Shift.png"};
constexpr KeyPart kWheel{.picture = "ScrollUpDown.png", .englishPicture = "ScrollUpDown_en.png"};

// QT_TR_NOOP only marks a text for translation and returns it unchanged, which lets the table be
// constexpr; MakeColumn translates it later. In the keys, a bare string fills the text member, so
// Batch Split reads as the Shift picture followed by the text.
constexpr Shortcut kLeftColumn[] = {
    {"label_split", QT_TR_NOOP("Split"), {{"Ctrl B"}}},
    {"label_batch_split", QT_TR_NOOP("Batch Split"), {kShift, {"Ctrl B"}}},
    {"label_copy", QT_TR_NOOP("Copy"), {{"Ctrl C"}}},
    {"label_cut", QT_TR_NOOP("Cut"), {{"Ctrl X"}}},
    {"label_paste", QT_TR_NOOP("Paste"), {{"Ctrl V"}}},
    {"label_delete", QT_TR_NOOP("Delete"), {{.picture = "delete-key.png"}}},
    {"label_undo", QT_TR_NOOP("Undo"), {{"Ctrl Z"}}},
    {"label_redo", QT_TR_NOOP("Redo"), {{"Ctrl Y"}}},
    {"label_pre_frame", QT_TR_NOOP("Previous Frame"), {{.picture = "PreFrame.png"}}},
    {"label_next_frame", QT_TR_NOOP("Next Frame"), {{.picture = "NextFrame.png"}}},
    {"label_enlarge_track", QT_TR_NOOP("Zoom In"), {{"Ctrl"}, {.picture = "Plus.png"}}},
    {"label_shrink_track", QT_TR_NOOP("Zoom Out"), {{"Ctrl"}, {.picture = "Subtract.png"}}},
    {"label_timeline_updown", QT_TR_NOOP("Timeline Up-Down"), {kWheel}},
    {"label_timeline_leftright", QT_TR_NOOP("Timeline Left-Right"), {kShift, kWheel}},
};

// Twelve rows with a text and two without make 14, the number of rows in kLeftColumn; a row added
// to one table needs a partner in the other.
constexpr Shortcut kRightColumn[] = {
    {"label_manual_caidian", QT_TR_NOOP("Manual Caidian"), {{"Ctrl J"}}},
    {"label_split_audio", QT_TR_NOOP("Split Audio"), {kShift, {"Ctrl S"}}},
    {"label_attach", QT_TR_NOOP("Attach Switch"), {{"N"}}},
    {"label_preview_axis", QT_TR_NOOP("Preview Axis Switch"), {{"S"}}},
    {"label_mouse_select", QT_TR_NOOP("Mouse Select Mode"), {{"A"}}},
    {"label_mouse_select2", QT_TR_NOOP("Mouse Split Mode"), {{"B"}}},
    {"label_paly", QT_TR_NOOP("Play/Pause"), {{.picture = "Space.png", .englishPicture = "Space_en.png"}}},
    {"label_full_screen", QT_TR_NOOP("Full Screen"), {{"Ctrl F"}}},
    {"label_new", QT_TR_NOOP("New Draft"), {{"Ctrl N"}}},
    {"label_import_video", QT_TR_NOOP("Import Video/Image"), {{"Ctrl I"}}},
    {"label_switch_panel", QT_TR_NOOP("Switch Asset Panel"), {{"Tab"}}},
    {"label_export", QT_TR_NOOP("Export"), {{"Ctrl E"}}},
    // Rows without a text keep both columns the same height.
    {"label_quit", nullptr},
    {"label_cancel_align", nullptr},
};

QLabel* MakeSheetLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    Theme::SetStyle(label, "color:@text; font-size:12px;");
    return label;
}

/// A key's texts are not translated; its pictures are shown at their own size.
QLabel* MakeKeyPart(const KeyPart& part, bool english, QWidget* parent)
{
    // Text wins when a part has both; a part with neither must not get here, since the picture's
    // name is then null.
    if (part.text)
        return MakeSheetLabel(part.text, parent);
    auto* picture = new QLabel(parent);
    // In English the wheel gives ScrollUpDown_en.png, while Shift, which has no English picture,
    // falls back to Shift.png.
    picture->setPixmap(QPixmap(Theme::Icon(english && part.englishPicture ? part.englishPicture : part.picture)));
    return picture;
}

// The span carries the length, so one function serves tables of any size. The returned grid has no
// parent until the caller adds it to a layout, but its labels belong to the given parent from the
// start.
QGridLayout* MakeColumn(std::span<const Shortcut> shortcuts, bool english, QWidget* parent)
{
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(11);
    for (int row = 0; row < int(shortcuts.size()); ++row) {
        const Shortcut& shortcut = shortcuts[row];
        QLabel* action = MakeSheetLabel(shortcut.action ? Tr(shortcut.action) : QString(), parent);
        action->setObjectName(shortcut.name);
        grid->addWidget(action, row, 0);
        auto* keys = new QHBoxLayout;
        keys->setSpacing(4);
        // The stretch comes before the keys and so pushes them to the right edge of the cell.
        keys->addStretch();
        for (const KeyPart& part : shortcut.keys) {
            if (part.text || part.picture)
                keys->addWidget(MakeKeyPart(part, english, parent));
        }
        grid->addLayout(keys, row, 1);
    }
    // With 14 rows, 0 to 13, this stretches the empty row 14, which takes the spare height and
    // keeps the others close together.
    grid->setRowStretch(int(shortcuts.size()), 1);
    return grid;
}

// The maximum size decides the direction: a width limit of 1 gives a vertical line between the
// columns, a height limit of 1 a horizontal one under the title.
QWidget* MakeRule(QWidget* parent, const QSize& largest)
{
    auto* rule = new QFrame(parent);
    rule->setMinimumSize(1, 1);
    rule->setMaximumSize(largest);
    Theme::SetStyle(rule, "background: @edge;");
    return rule;
}

} // namespace

ShortCutDialog::ShortCutDialog(QWidget* parent) : DialogBase(parent)
{
    resize(600, 550);
    const bool english = editor::Controller().GetUiLanguage();
    auto* body = new QHBoxLayout;
    body->setSpacing(16);
    body->addLayout(MakeColumn(kLeftColumn, english, this), 1);
    body->addWidget(MakeRule(this, {1, QWIDGETSIZE_MAX}));
    body->addLayout(MakeColumn(kRightColumn, english, this), 1);

    QHBoxLayout* title = MakeTitleRow(tr("Shortcut"));
    // The cast gives null when the row's first item is not a label, and the caption then keeps its
    // look.
    if (auto* caption = qobject_cast<QLabel*>(title->itemAt(0)->widget())) {
        caption->setObjectName("label_shortcut");
        caption->setAlignment(Qt::AlignCenter);
    }
    // The window's own title, which the task bar shows, is not the sheet's.
    setWindowTitle(tr("Form"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(12);
    layout->addLayout(title);
    layout->addWidget(MakeRule(this, {QWIDGETSIZE_MAX, 1}));
    // The only item with a stretch factor, so the sheet's body gets the height that a larger
    // window adds.
    layout->addLayout(body, 1);
}
