#pragma once

#include <QLineEdit>

class QFrame;
class QLayout;
class QMainWindow;
class QPainter;
class QPushButton;

/// Small services for widgets and layouts. GUI thread.
namespace U7UIUtility {

/// Empties a layout and those inside it. Their widgets are hidden now and deleted later.
void ClearLayout(QLayout* layout);
QFrame* CreateVerticleLine(QWidget* parent);

/// The editor's window; null while there is none.
QMainWindow* GetMainWindow();
/// The editor's window, else a lasting window that is on show, else null.
QWidget* GetTopLevelWidget();
/// The screen's logical resolution over 96 dots per inch.
double GetScreenScale();

void PaintDialogLightFrame(QPainter& painter, const QRectF& rect, int radius);

/// Puts an icon that cannot be clicked inside a line edit.
void SetEditAction(QLineEdit* edit, const QString& iconPath, QLineEdit::ActionPosition position);
/// Puts a button at the end of a line edit and makes that a password field.
QPushButton* SetEditTrailingAction(QLineEdit* edit, const QString& iconPath);
/// Puts a button at the end of a line edit whose text stays readable.
QPushButton* SetEditTrailingAction2(QLineEdit* edit, const QString& iconPath);

/// Soon has every widget but menus and popups translate its texts again.
void notifyLanguageChanged();

/// Sets a property that the widget's style sheet selects by, and has the style follow.
void SetStyleProperty(QWidget* widget, const char* name, const QVariant& value);

} // namespace U7UIUtility
