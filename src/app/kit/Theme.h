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
/// A failure told in a line of text.
inline constexpr QColor kErrorText{0xDE, 0x6B, 0x6B};
inline constexpr QColor kStatusText{0x9A, 0x9A, 0x9A};
inline constexpr QColor kEmptyText{0xC8, 0xB8, 0xB8};
/// Laid over a picture that is selected or cropped away.
inline constexpr QColor kShade{0, 0, 0, 126};

// The looks of single controls, where they have one of their own.
/// The raised face of a combo box, from its top to its bottom, and its chosen entry.
inline constexpr QColor kComboTop{0x54, 0x54, 0x54};
inline constexpr QColor kComboBottom{0x3B, 0x3B, 0x3B};
inline constexpr QColor kComboChoice{0x48, 0x8F, 0x44};
/// A warm card that invites a click, and its edge.
inline constexpr QColor kWarmCard{0x23, 0x1F, 0x1D};
inline constexpr QColor kWarmCardEdge{0xF5, 0xBE, 0x8C};
/// The edge of the timeline's own tip.
inline constexpr QColor kTipEdge{0xC0, 0xC0, 0xC0};
/// The banner that starts a new draft: the first two stops of its gradient, which ends in the accent.
inline constexpr QColor kBannerStart{0x31, 0x29, 0x93};
inline constexpr QColor kBannerMiddle{0x6B, 0x1D, 0x6C};
inline constexpr QColor kBannerStartHover{0x3D, 0x34, 0xAC};
inline constexpr QColor kBannerMiddleHover{0x7F, 0x27, 0x80};
/// The feature strip of the start window: each tile's ground and its caption.
inline constexpr QColor kStripSlate{0x4B, 0x59, 0x77};
inline constexpr QColor kStripSlateText{0xC1, 0xD7, 0xF0};
inline constexpr QColor kStripRose{0x44, 0x31, 0x38};
inline constexpr QColor kStripRoseText{0xFF, 0xD2, 0xE3};
inline constexpr QColor kStripIndigo{0x2A, 0x2C, 0x42};
inline constexpr QColor kStripIndigoText{0xB5, 0xD6, 0xF5};
inline constexpr QColor kStripClay{0x46, 0x38, 0x2F};
inline constexpr QColor kStripClayText{0xF0, 0xD3, 0xC0};
inline constexpr QColor kStripSea{0x29, 0x37, 0x43};
inline constexpr QColor kStripSeaText{0xAC, 0xD6, 0xE8};
inline constexpr QColor kStripMoss{0x38, 0x44, 0x2D};
inline constexpr QColor kStripMossText{0xDE, 0xED, 0xCF};
/// The text page's preset buttons: hovered, and idle while nothing can be applied.
inline constexpr QColor kPresetHover{0x6A, 0x67, 0xFF};
inline constexpr QColor kIdleButton{0x3A, 0x3A, 0x3A};
inline constexpr QColor kIdleText{0x88, 0x88, 0x88};
/// The text page's style toggles (bold, italic): off, pressed, and their letter.
inline constexpr QColor kToggleOff{0x00, 0x00, 0x00};
inline constexpr QColor kTogglePressed{0xBB, 0xBB, 0xBB};
inline constexpr QColor kToggleText{0xEE, 0xEE, 0xEE};
/// The property panel's chosen sub-page tab.
inline constexpr QColor kChosenTab{0x66, 0x65, 0x65};
/// A hint under a control that says what to do first.
inline constexpr QColor kHintText{0x66, 0x65, 0x65};
/// Captions of the animation bars, and the fainter ones under the blur levels.
inline constexpr QColor kCaption{0xC8, 0xC8, 0xC8};
inline constexpr QColor kFaintCaption{0xA0, 0xA0, 0xA0};
/// A choice among a few kinds (shadow kinds, fill patterns), and a checked one.
inline constexpr QColor kChoice{0x2A, 0x2A, 0x2A};
inline constexpr QColor kChoiceChecked{0x3D, 0x6F, 0xE5};
/// The ground of a blur level's picture.
inline constexpr QColor kBlurSwatch{0x22, 0x22, 0x22};
/// The colour picker's button while it picks from the picture.
inline constexpr QColor kPickActive{0xA8, 0xA8, 0xA8};
/// The frame of a chosen presenter video.
inline constexpr QColor kChosenVideo{0x82, 0x80, 0xFF};
/// A bar of a sound level meter above a third of full scale.
inline constexpr QColor kLevelLoud{0x8B, 0xC1, 0xC1};
/// The speed curves: a preset's tile and the edge of the chosen one, the panel under the curve, and its buttons.
inline constexpr QColor kCurveTile{0x38, 0x38, 0x38};
inline constexpr QColor kCurveTileChosen{0x52, 0x52, 0xFF};
inline constexpr QColor kCurvePanel{0x2D, 0x2D, 0x2D};
inline constexpr QColor kCurveButton{0x3C, 0x3C, 0x3C};
inline constexpr QColor kCurveButtonHover{0x50, 0x50, 0x50};
/// The product-video concept cards: a label chip, a card's edge, the light button and its hover and pressed states,
/// the dark text on it, and the fainter ground of a pressed dark button.
inline constexpr QColor kChip{0x7A, 0x60, 0xB0};
inline constexpr QColor kCardEdge{0x52, 0x52, 0x52};
inline constexpr QColor kLightHover{0xF0, 0xF0, 0xF0};
inline constexpr QColor kLightPressed{0xE0, 0xE0, 0xE0};
inline constexpr QColor kInk{0x00, 0x00, 0x00};
inline constexpr QColor kDarkPressed{0x1A, 0x1A, 0x1A};
inline constexpr QColor kRemoveHover{0xFF, 0x55, 0x55};
/// The invitation of a box that takes pictures.
inline constexpr QColor kUploadInvite{0xFF, 0x6B, 0x35};
/// The sheet that dims a window under a picture window.
inline constexpr QColor kDimSheet{0, 0, 0, 128};
inline constexpr QColor kAgentPanel{0x1B, 0x1B, 0x1B};
inline constexpr QColor kAgentPressed{0x6B, 0x60, 0xCC};
inline constexpr QColor kTemplateTile{0x33, 0x33, 0x33};
/// The account dialogs: their plate, links and hints, the three stops of their main button, the code fields, and
/// what waits.
inline constexpr QColor kAccountPlate{0x24, 0x25, 0x31};
inline constexpr QColor kAccountLink{0x9B, 0x80, 0xFF};
inline constexpr QColor kAccountHint{0x73, 0x72, 0x72};
inline constexpr QColor kAccountStart{0x8C, 0xD9, 0xFF};
inline constexpr QColor kAccountMiddle{0x60, 0x81, 0xFF};
inline constexpr QColor kAccountEnd{0x87, 0x66, 0xFF};
inline constexpr QColor kAccountSend{0x3A, 0x3B, 0x4C};
inline constexpr QColor kAccountCode{0x2C, 0x2D, 0x3A};
inline constexpr QColor kAccountWaiting{0x66, 0x66, 0x66};

/// The product-video wizard: its stage, its cards, its light primary button, captions and the read-out of times.
inline constexpr QColor kStage{0x11, 0x11, 0x11};
inline constexpr QColor kStageCard{0x15, 0x15, 0x15};
inline constexpr QColor kStagePrimary{0xE2, 0xE2, 0xE2};
inline constexpr QColor kStageCaption{0x8A, 0x8A, 0x8A};
inline constexpr QColor kStageReadout{0xD0, 0xD0, 0xD0};
/// The ground of the wizard's analysis step and the edge of its panels and cards.
inline constexpr QColor kFissionGround{0x10, 0x10, 0x10};
inline constexpr QColor kFissionEdge{0x23, 0x23, 0x23};
/// A proposal of the product analysis that the user took (text, ground, edge), one left aside, and its edge.
inline constexpr QColor kProposalTaken{0xF6, 0xB1, 0x5C};
inline constexpr QColor kProposalTakenGround{0x2A, 0x1F, 0x12};
inline constexpr QColor kProposalTakenEdge{0x6B, 0x43, 0x17};
inline constexpr QColor kProposalLeft{0x8D, 0x8D, 0x8D};
inline constexpr QColor kProposalLeftEdge{0x30, 0x30, 0x30};
/// The AI jobs' table: its header, its text, the badges of a job that is waiting, being made or reviewed, and the
/// popup's edge.
inline constexpr QColor kTaskHeader{0xBF, 0xC3, 0xCE};
inline constexpr QColor kTaskText{0xF4, 0xF4, 0xF4};
inline constexpr QColor kTaskWaiting{0xE1, 0xA3, 0x35};
inline constexpr QColor kTaskGenerating{0x2F, 0xA1, 0x51};
inline constexpr QColor kTaskReviewing{0x3D, 0x7E, 0xFF};
inline constexpr QColor kTaskPopupEdge{0xCC, 0xCC, 0xCC};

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
