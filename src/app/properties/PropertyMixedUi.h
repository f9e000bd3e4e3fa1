#pragma once

#include <QColor>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class DoubleNumberBox;
class QCheckBox;
class QComboBox;
class U7TrackClip;

/// Shows what several clips share, or that they differ, in a control without the showing counting as an edit.
/// GUI thread.
namespace PropertyMixedUi {

/// The item data role that marks the combo item standing for several values.
constexpr int kMixedItemRole = 333;

/// Empty when the clips give different values, or there is no clip. Null entries are passed over.
template <class T>
std::optional<T> CommonValue(const std::vector<U7TrackClip*>& clips, const std::function<T(U7TrackClip*)>& getter)
{
    if (!getter)
        return std::nullopt;
    std::optional<T> first;
    for (U7TrackClip* clip : clips) {
        if (!clip)
            continue;
        T value = getter(clip);
        if (!first)
            first = std::move(value);
        else if (!(value == *first))
            return std::nullopt;
    }
    return first;
}

/// No value: partly checked.
void ApplyCheck(QCheckBox* box, std::optional<bool> value);
/// No value: the box reads "多个值".
void ApplyDoubleNumber(DoubleNumberBox* box, std::optional<float> value);
/// No value: selects an item "多个值" appended for the purpose, once.
void ApplyComboIndex(QComboBox* box, std::optional<int> value);
int FindMixedComboItem(const QComboBox* box);
bool IsComboMixedItem(const QComboBox* box, int index);
/// The current index, or -1 while the mixed item (or nothing) is current: selecting it applies nothing.
int ComboRealIndex(const QComboBox* box);
/// Red, green, blue and alpha, 0-255, joined by "|": the colour form of clip parameters.
std::string ColorToPropString(const QColor& color);

/// The shown text of several values.
QString MixedText();

} // namespace PropertyMixedUi
