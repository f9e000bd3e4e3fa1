#include "editor/dialogs/ShortCutDialog.h"

#include "kit/Labels.h"
#include "kit/Translations.h"

#include <QBoxLayout>

#include <span>

namespace {

struct Shortcut {
    const char* action;
    const char* keys[3];
};

constexpr const char* kWheel = QT_TR_NOOP("Scroll");

constexpr Shortcut kLeftColumn[] = {
    {QT_TR_NOOP("Split"), {"Ctrl", "B"}},       {QT_TR_NOOP("Batch Split"), {"Shift", "Ctrl", "B"}},
    {QT_TR_NOOP("Copy"), {"Ctrl", "C"}},        {QT_TR_NOOP("Cut"), {"Ctrl", "X"}},
    {QT_TR_NOOP("Paste"), {"Ctrl", "V"}},       {QT_TR_NOOP("Delete"), {"Del"}},
    {QT_TR_NOOP("Undo"), {"Ctrl", "Z"}},        {QT_TR_NOOP("Redo"), {"Ctrl", "Y"}},
    {QT_TR_NOOP("Previous Frame"), {"←"}},      {QT_TR_NOOP("Next Frame"), {"→"}},
    {QT_TR_NOOP("Zoom In"), {"Ctrl", "+"}},     {QT_TR_NOOP("Zoom Out"), {"Ctrl", "-"}},
    {QT_TR_NOOP("Timeline Up-Down"), {kWheel}}, {QT_TR_NOOP("Timeline Left-Right"), {"Shift", kWheel}},
};

constexpr Shortcut kRightColumn[] = {
    {QT_TR_NOOP("Manual Caidian"), {"Ctrl", "J"}},
    {QT_TR_NOOP("Split Audio"), {"Shift", "Ctrl", "S"}},
    {QT_TR_NOOP("Attach Switch"), {"N"}},
    {QT_TR_NOOP("Preview Axis Switch"), {"S"}},
    {QT_TR_NOOP("Mouse Select Mode"), {"A"}},
    {QT_TR_NOOP("Mouse Split Mode"), {"B"}},
    {QT_TR_NOOP("Play/Pause"), {QT_TR_NOOP("Space")}},
    {QT_TR_NOOP("Full Screen"), {"Ctrl", "F"}},
    {QT_TR_NOOP("New Draft"), {"Ctrl", "N"}},
    {QT_TR_NOOP("Import Video/Image"), {"Ctrl", "I"}},
    {QT_TR_NOOP("Switch Asset Panel"), {"Tab"}},
    {QT_TR_NOOP("Export"), {"Ctrl", "E"}},
};

QLabel* MakeKeyCap(const char* key, QWidget* parent)
{
    auto* cap = new QLabel(Tr(key), parent);
    cap->setAlignment(Qt::AlignCenter);
    Theme::SetStyle(cap, "color: @softText; background: @hover; border: 1px solid @edge; border-radius: 4px;"
                         "font-size: 11px; padding: 0 4px; min-width: 14px;");
    cap->setFixedHeight(22);
    return cap;
}

QLayout* MakeColumn(std::span<const Shortcut> shortcuts, QWidget* parent)
{
    auto* column = new QVBoxLayout;
    column->setSpacing(11);
    for (const Shortcut& shortcut : shortcuts) {
        auto* row = new QHBoxLayout;
        row->setSpacing(4);
        row->addWidget(MakeLabel(Tr(shortcut.action), parent), 1);
        for (const char* key : shortcut.keys) {
            if (key)
                row->addWidget(MakeKeyCap(key, parent));
        }
        column->addLayout(row);
    }
    column->addStretch();
    return column;
}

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
    auto* body = new QHBoxLayout;
    body->setSpacing(16);
    body->addLayout(MakeColumn(kLeftColumn, this), 1);
    body->addWidget(MakeRule(this, {1, QWIDGETSIZE_MAX}));
    body->addLayout(MakeColumn(kRightColumn, this), 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(12);
    layout->addLayout(MakeTitleRow(tr("Shortcut")));
    layout->addWidget(MakeRule(this, {QWIDGETSIZE_MAX, 1}));
    layout->addLayout(body, 1);
}
