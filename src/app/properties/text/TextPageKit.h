#pragma once

#include <QString>

#include <optional>

class QComboBox;
class QFrame;
class QPushButton;
class QWidget;

/// Small pieces that several sections of the text page share. GUI thread.
namespace TextPageKit {

/// The thin line between groups of rows.
QFrame* MakeSeparator();
/// A checkable button of a style (bold and the like): pressed when `on`, released when off or mixed.
void ShowToggle(QPushButton* button, std::optional<bool> on);
/// Gives the list of a row its own width, which is wider in English, at the row's end.
void NarrowChoice(QComboBox* box, int width, int englishWidth);
/// An icon of the text page: ":/icon/resources/icon/textProp/" + name.
QString Icon(const QString& name);

} // namespace TextPageKit
