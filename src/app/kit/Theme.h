#pragma once

#include <QColor>
#include <QString>

class QWidget;

/// The colours and sizes of the application. Painters use the constants; style sheets name them: "@panel" is kPanel.
namespace Theme {

// Surfaces, from the deepest to the highest.
inline constexpr QColor kWell{0x0E, 0x0E, 0x0E};
inline constexpr QColor kWindow{0x12, 0x12, 0x12};
inline constexpr QColor kPanel{0x1E, 0x1E, 0x1E};
inline constexpr QColor kDialog{0x25, 0x25, 0x25};
inline constexpr QColor kField{0x28, 0x28, 0x28};
inline constexpr QColor kControl{0x2B, 0x2B, 0x2B};
inline constexpr QColor kButton{0x2E, 0x2E, 0x2E};
inline constexpr QColor kHover{0x35, 0x35, 0x35};
inline constexpr QColor kRaised{0x4A, 0x4A, 0x4A};
inline constexpr QColor kDisabled{0x55, 0x55, 0x55};

// Lines.
inline constexpr QColor kFaintLine{0x36, 0x36, 0x36};
inline constexpr QColor kLine{0x38, 0x38, 0x38};
inline constexpr QColor kOutline{0x3A, 0x3A, 0x3A};
inline constexpr QColor kSeparator{0x44, 0x44, 0x44};
inline constexpr QColor kEdge{0x4E, 0x4E, 0x4E};
inline constexpr QColor kFocus{0x5A, 0x5A, 0x5A};
inline constexpr QColor kGroove{0x66, 0x65, 0x65};

// Text.
inline constexpr QColor kText{0xFF, 0xFF, 0xFF};
inline constexpr QColor kSoftText{0xD7, 0xD7, 0xD7};
inline constexpr QColor kMutedText{0xCC, 0xCC, 0xCC};
inline constexpr QColor kDimText{0x81, 0x80, 0x80};

// Colours that mean something.
inline constexpr QColor kAccent{0x55, 0x52, 0xFF};
inline constexpr QColor kAccentHover{0x6B, 0x68, 0xFF};
inline constexpr QColor kAccentText{0xC8, 0xC8, 0xFF};
inline constexpr QColor kInfo{0x4D, 0x8D, 0xFF};
inline constexpr QColor kWarning{0xE4, 0xA4, 0x3F};
inline constexpr QColor kDanger{0xF5, 0x4A, 0x45};
/// Laid over a picture that is selected or cropped away.
inline constexpr QColor kShade{0, 0, 0, 126};

inline constexpr int kControlRadius = 4;
inline constexpr int kWindowRadius = 6;
inline constexpr int kPanelRadius = 10;
inline constexpr int kFontSize = 12;

/// The style sheet with every "@name" replaced by that colour, and "@icons/" by the folder of the icons.
QString Style(QString sheet);
void SetStyle(QWidget* widget, const QString& sheet);
/// The resource path of an icon: Icon("Play.png").
QString Icon(const QString& name);

/// For a menu, which would otherwise take on the style sheets of its parents.
QString MenuStyle();

/// Gives the application its dark palette, its font, and the look of Qt's own controls, menus and dialogs.
void Apply();

} // namespace Theme
