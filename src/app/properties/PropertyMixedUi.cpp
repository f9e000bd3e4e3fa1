/*
 * Writes a shared value into a check box, number box or combo box, or a mark for several values
 * when the optional is empty. A combo box gets an extra item for that mark, recognised by its role
 * and not by its text, and ComboRealIndex turns it into -1 when the choice is read back.
 */
#include "properties/PropertyMixedUi.h"

#include "kit/Translations.h"
#include "shell/controls/DoubleNumberBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>

namespace PropertyMixedUi {

QString MixedText()
{
    return QCoreApplication::translate("DoubleNumberBox", "多个值");
}

void ApplyCheck(QCheckBox* box, std::optional<bool> value)
{
    if (!box)
        return;
    const QSignalBlocker quiet(box);
    // Tristate stays on only while the values differ; otherwise a click on a box with a shared
    // value could bring back the partly checked state.
    box->setTristate(!value);
    box->setCheckState(!value ? Qt::PartiallyChecked : *value ? Qt::Checked : Qt::Unchecked);
}

void ApplyDoubleNumber(DoubleNumberBox* box, std::optional<float> value)
{
    if (!box)
        return;
    if (value)
        return box->SetValue(*value);
    const QSignalBlocker quiet(box);
    box->SetMixed();
    box->GetEdit()->setText(MixedText());
}

void ApplyComboIndex(QComboBox* box, std::optional<int> value)
{
    if (!box)
        return;
    const QSignalBlocker quiet(box);
    const int mixed = FindMixedComboItem(box);
    if (value) {
        // The mixed item was appended at the end, so removing it shifts no real index: after items
        // 0-2 it sits at 3, and a value of 2 still selects the same item.
        if (mixed >= 0)
            box->removeItem(mixed);
        box->setCurrentIndex(*value);
        return;
    }
    if (mixed >= 0)
        return box->setCurrentIndex(mixed);
    box->addItem(QIcon(), QCoreApplication::translate("QComboBox", "多个值"));
    box->setItemData(box->count() - 1, true, kMixedItemRole);
    box->setCurrentIndex(box->count() - 1);
}

int FindMixedComboItem(const QComboBox* box)
{
    if (!box)
        return -1;
    for (int index = 0; index < box->count(); ++index) {
        if (box->itemData(index, kMixedItemRole).toBool())
            return index;
    }
    return -1;
}

bool IsComboMixedItem(const QComboBox* box, int index)
{
    return box && index >= 0 && index < box->count() && box->itemData(index, kMixedItemRole).toBool();
}

int ComboRealIndex(const QComboBox* box)
{
    if (!box || box->currentIndex() < 0 || IsComboMixedItem(box, box->currentIndex()))
        return -1;
    return box->currentIndex();
}

std::string ColorToPropString(const QColor& color)
{
    return std::to_string(color.red()) + '|' + std::to_string(color.green()) + '|' + std::to_string(color.blue()) +
           '|' + std::to_string(color.alpha());
}

} // namespace PropertyMixedUi
