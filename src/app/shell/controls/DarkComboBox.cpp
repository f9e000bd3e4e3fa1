/*
 * Sets up the whole look in the constructor: a list view of its own, a delegate that honours style
 * sheets, and the themed sheet for both the box and its list.
 */
#include "shell/controls/DarkComboBox.h"

#include "kit/Theme.h"

#include <QListView>
#include <QStyledItemDelegate>

DarkComboBox::DarkComboBox(QWidget* parent) : QComboBox(parent)
{
    // Takes focus by Tab and click, but not by the wheel.
    setFocusPolicy(Qt::StrongFocus);
    // Styles that open the list as a menu ignore this limit; "combobox-popup: 0" in the sheet
    // makes it count.
    setMaxVisibleItems(24);
    auto* list = new QListView(this);
    // Holds because the sheet gives the rows one height.
    list->setUniformItemSizes(true);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Comes before setItemDelegate, which hands its delegate to the view in place at that moment.
    setView(list);
    // The combo box's own delegate takes no notice of a style sheet.
    setItemDelegate(new QStyledItemDelegate(this));
    Theme::SetStyle(this, R"(
        QComboBox { background: @control; color: @text; border: 1px solid @outline; border-radius: 8px;
                    padding: 2px 4px 2px 12px; font-size: 14px; combobox-popup: 0; }
        QComboBox:hover { background: @hover; border-color: @raised; }
        QComboBox:pressed { background: @panel; }
        QComboBox:focus { border-color: @focus; }
        QComboBox:disabled { color: @dimText; }
        QComboBox::drop-down { width: 24px; background: transparent; border: none; }
        QComboBox::down-arrow { image: url(@icons/DownArrow.png); width: 16px; height: 16px; }
        QAbstractItemView { background: @control; color: @text; border: 1px solid @outline; padding: 2px; font-size: 14px; outline: none; }
        QAbstractItemView::item { height: 26px; padding: 2px 10px; border-radius: 4px; }
        QAbstractItemView::item:hover { background: @hover; }
        QAbstractItemView::item:selected { background: @raised; color: @text; })");
}
