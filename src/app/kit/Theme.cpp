/*
 * Turns style sheets written with colour names into ones that Qt can read, and dresses the whole
 * application with them. Style does the replacing, looking names up in one table; SetStyle,
 * MenuStyle and Apply all pass their sheets through it. Apply sets the application-wide look, with
 * a palette for what the sheets don't cover. A sheet handed to Qt without going through Style
 * would keep its "@" names, which Qt can't parse.
 */
#include "kit/Theme.h"

#include <QApplication>
#include <QHash>
#include <QPalette>
#include <QRegularExpression>
#include <QWidget>

namespace Theme {
namespace {

// A colour can be named in a sheet only if it has a row here: kShade and kTaskPopupEdge have none,
// so "@kShade" or "@shade" would stay unreplaced with a warning. Keys are case-sensitive and must
// consist of the letters a to z in either case, since the pattern in Style stops at anything else.
// The table is built on first use and then shared.
const QHash<QString, QColor>& NamedColors()
{
    static const QHash<QString, QColor> colors{
        {"well", kWell},
        {"window", kWindow},
        {"panel", kPanel},
        {"dialog", kDialog},
        {"field", kField},
        {"control", kControl},
        {"button", kButton},
        {"hover", kHover},
        {"raised", kRaised},
        {"disabled", kDisabled},
        {"faintLine", kFaintLine},
        {"line", kLine},
        {"outline", kOutline},
        {"separator", kSeparator},
        {"edge", kEdge},
        {"focus", kFocus},
        {"groove", kGroove},
        {"text", kText},
        {"softText", kSoftText},
        {"mutedText", kMutedText},
        {"dimText", kDimText},
        {"accent", kAccent},
        {"accentHover", kAccentHover},
        {"accentText", kAccentText},
        {"info", kInfo},
        {"warning", kWarning},
        {"danger", kDanger},
        {"errorText", kErrorText},
        {"statusText", kStatusText},
        {"emptyText", kEmptyText},
        {"comboTop", kComboTop},
        {"comboBottom", kComboBottom},
        {"comboChoice", kComboChoice},
        {"warmCard", kWarmCard},
        {"warmCardEdge", kWarmCardEdge},
        {"tipEdge", kTipEdge},
        {"bannerStart", kBannerStart},
        {"bannerMiddle", kBannerMiddle},
        {"bannerStartHover", kBannerStartHover},
        {"bannerMiddleHover", kBannerMiddleHover},
        {"stripSlate", kStripSlate},
        {"stripSlateText", kStripSlateText},
        {"stripRose", kStripRose},
        {"stripRoseText", kStripRoseText},
        {"stripIndigo", kStripIndigo},
        {"stripIndigoText", kStripIndigoText},
        {"stripClay", kStripClay},
        {"stripClayText", kStripClayText},
        {"stripSea", kStripSea},
        {"stripSeaText", kStripSeaText},
        {"stripMoss", kStripMoss},
        {"stripMossText", kStripMossText},
        {"presetHover", kPresetHover},
        {"idleButton", kIdleButton},
        {"idleText", kIdleText},
        {"toggleOff", kToggleOff},
        {"togglePressed", kTogglePressed},
        {"toggleText", kToggleText},
        {"chosenTab", kChosenTab},
        {"hintText", kHintText},
        {"caption", kCaption},
        {"faintCaption", kFaintCaption},
        {"choice", kChoice},
        {"choiceChecked", kChoiceChecked},
        {"blurSwatch", kBlurSwatch},
        {"pickActive", kPickActive},
        {"chosenVideo", kChosenVideo},
        {"levelLoud", kLevelLoud},
        {"accountPlate", kAccountPlate},
        {"accountLink", kAccountLink},
        {"agentPanel", kAgentPanel},
        {"agentPressed", kAgentPressed},
        {"templateTile", kTemplateTile},
        {"accountHint", kAccountHint},
        {"accountStart", kAccountStart},
        {"accountMiddle", kAccountMiddle},
        {"accountEnd", kAccountEnd},
        {"accountSend", kAccountSend},
        {"accountCode", kAccountCode},
        {"accountWaiting", kAccountWaiting},
        {"curveTile", kCurveTile},
        {"curveTileChosen", kCurveTileChosen},
        {"curvePanel", kCurvePanel},
        {"curveButton", kCurveButton},
        {"curveButtonHover", kCurveButtonHover},
        {"taskHeader", kTaskHeader},
        {"taskText", kTaskText},
        {"taskWaiting", kTaskWaiting},
        {"taskGenerating", kTaskGenerating},
        {"taskReviewing", kTaskReviewing},
        {"chip", kChip},
        {"cardEdge", kCardEdge},
        {"lightHover", kLightHover},
        {"lightPressed", kLightPressed},
        {"ink", kInk},
        {"darkPressed", kDarkPressed},
        {"removeHover", kRemoveHover},
        {"uploadInvite", kUploadInvite},
        {"dimSheet", kDimSheet},
        {"stage", kStage},
        {"stageCard", kStageCard},
        {"stagePrimary", kStagePrimary},
        {"stageCaption", kStageCaption},
        {"stageReadout", kStageReadout},
        {"fissionGround", kFissionGround},
        {"fissionEdge", kFissionEdge},
        {"proposalTaken", kProposalTaken},
        {"proposalTakenGround", kProposalTakenGround},
        {"proposalTakenEdge", kProposalTakenEdge},
        {"proposalLeft", kProposalLeft},
        {"proposalLeftEdge", kProposalLeftEdge},
    };
    return colors;
}

// Raw text with "@" names, which Apply resolves. A scroll bar is 8px thick and its handle has a
// 1px margin, so 6px remain and the radius of 3px rounds the ends fully. The zero-sized line
// controls remove the arrow buttons. In the message box the :default rule has to follow :hover:
// both are equally specific, so the later one wins and the default button keeps its accent under
// the mouse. Moving it up would change that.
constexpr auto kBaseStyle = R"(
QToolTip { background: @control; color: @text; border: 1px solid @edge; padding: 3px 6px; font-size: 12px; }

QScrollBar { background: transparent; border: none; margin: 0; }
QScrollBar:vertical { width: 8px; }
QScrollBar:horizontal { height: 8px; }
QScrollBar::handle { background: @raised; border-radius: 3px; margin: 1px; }
QScrollBar::handle:vertical { min-height: 24px; }
QScrollBar::handle:horizontal { min-width: 24px; }
QScrollBar::handle:hover { background: @groove; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }

QProgressBar { background: @button; border: none; border-radius: 4px; color: @text; text-align: center; }
QProgressBar::chunk { background: @accent; border-radius: 4px; }

QMessageBox { background: @dialog; }
QMessageBox QLabel { background: transparent; border: none; color: @text; font-size: 13px; }
QMessageBox QLabel#qt_msgbox_label { padding-right: 12px; }
QMessageBox QPushButton { background: @hover; color: @text; border: none; border-radius: 4px; padding: 6px 12px; min-width: 56px; }
QMessageBox QPushButton:hover { background: @raised; }
QMessageBox QPushButton:default { background: @accent; }
)";

// Qt derives the roles not set here from the two colours given to the constructor, button first
// and window second.
QPalette DarkPalette()
{
    QPalette palette(kButton, kPanel);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText,
                            QPalette::HighlightedText}) {
        // This call sets the role for every colour group, so the disabled shade has to be written
        // after it or it would be overwritten.
        palette.setColor(role, kText);
        palette.setColor(QPalette::Disabled, role, kDimText);
    }
    palette.setColor(QPalette::Base, kWindow);
    palette.setColor(QPalette::AlternateBase, kDialog);
    palette.setColor(QPalette::ToolTipBase, kControl);
    palette.setColor(QPalette::PlaceholderText, kDimText);
    palette.setColor(QPalette::Highlight, kAccent);
    palette.setColor(QPalette::Link, kInfo);
    return palette;
}

} // namespace

QString Style(QString sheet)
{
    static const QRegularExpression name("@([a-zA-Z]+)");
    // Has to run before the loop, whose pattern would take "@icons" for a colour name and warn
    // about it. Icon without a file name yields just the folder's path.
    sheet.replace("@icons/", Icon({}));
    // The pattern takes the longest run of letters, so "@accentHover" is never read as "@accent".
    // Each search resumes one character past the last match's start, a position that the
    // replacement doesn't shift: "color: @text;" becomes "color: #ffffff;" and the search goes on
    // after the "#". An unknown name stays in the sheet, and stepping past its "@" keeps the loop
    // from finding it again forever.
    for (auto match = name.match(sheet); match.hasMatch(); match = name.match(sheet, match.capturedStart() + 1)) {
        if (const auto color = NamedColors().find(match.captured(1)); color != NamedColors().end())
            sheet.replace(match.capturedStart(), match.capturedLength(), color->name());
        else
            qWarning() << "Theme: no colour is named" << match.captured();
    }
    return sheet;
}

void SetStyle(QWidget* widget, const QString& sheet)
{
    widget->setStyleSheet(Style(sheet));
}

QString Icon(const QString& name)
{
    // The leading ":/" makes this a path into Qt's compiled-in resources, not the disk.
    return ":/icon/resources/icon/" + name;
}

QString MenuStyle()
{
    // The highlight asks for :enabled as well, so a disabled entry doesn't light up under the
    // mouse. The 6px corners show as round only where the menu window is translucent, as RoundMenu
    // makes its own.
    return Style(R"(
        QMenu { background: @control; color: @text; border: 1px solid @outline; border-radius: 6px; padding: 4px; font-size: 13px; }
        QMenu::item { background: transparent; border-radius: 4px; padding: 5px 24px 5px 12px; }
        QMenu::item:selected:enabled { background: @raised; }
        QMenu::item:disabled { color: @dimText; }
        QMenu::icon, QMenu::indicator { left: 8px; width: 14px; height: 14px; }
        QMenu::indicator:checked { image: url(@icons/CheckBoxSel.png); }
        QMenu::right-arrow { image: url(@icons/Forward.png); width: 12px; height: 12px; right: 6px; }
        QMenu::separator { background: @separator; height: 1px; margin: 4px 6px; })");
}

// Needs an existing QApplication, since the sheet is set through qApp.
void Apply()
{
    QApplication::setStyle("Fusion");
    QApplication::setPalette(DarkPalette());
    QFont font("Noto Sans CJK SC");
    // A size in pixels, like the font sizes in the sheets, so that plain and styled text keep the
    // same scale.
    font.setPixelSize(kFontSize);
    QApplication::setFont(font);
    // The menu rules are added here too, so that menus that aren't a RoundMenu, such as the
    // context menus of Qt's text fields, get the same colours.
    qApp->setStyleSheet(Style(kBaseStyle) + MenuStyle());
}

} // namespace Theme
