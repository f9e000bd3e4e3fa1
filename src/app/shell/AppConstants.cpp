/*
 * Builds the shared style sheets, icon paths and suffix lists as globals during static
 * initialisation, so the initialisers of other source files cannot count on them being ready.
 */
#include "shell/AppConstants.h"

namespace {

// One template for the four category button styles; `caption` is extra declarations with their own
// semicolons, or empty.
QString ManagerButton(const char* background, const char* caption)
{
    return QString("QPushButton { background-color: %1; border: none; border-radius: 4px; font-size: 12px;"
                   " color: @text; %2}")
        .arg(background, caption);
}

constexpr char kCaptionAtLeft[] = "text-align: left; padding-left: 8px; padding-right: 8px; ";

} // namespace

namespace U7 {

// Qt does not re-evaluate the [select="1"] rule by itself when the property changes; the button
// has to be polished again.
const QString qss = R"(
    QPushButton { background: transparent url(%1) no-repeat top center; color: @dimText; border: none;
                  padding: 19px 0 0 0; font-size: 12px; outline: none; }
    QPushButton:hover, QPushButton:pressed, QPushButton[select="1"] { background-image: url(%2); color: @text; })";

// Has no markers to fill. Both states keep the 1 pixel bottom border and change only its colour,
// so the text does not shift.
const QString NavigationButtonSub_qss = R"(
    QPushButton { background: transparent no-repeat center top; color: @dimText; border: none;
                  border-bottom: 1px solid @line; padding: 10px 10px 9px 10px; font-size: 16px; height: 30px; }
    QPushButton:hover, QPushButton:pressed, QPushButton[select="1"] { color: @text; border-bottom-color: @accent; })";

} // namespace U7

// Indexed by shape, so the order is fixed: itemImg[3] is the circle.
const std::array<QString, 7> itemImg{
    ":/icon/resources/icon/Null.png",      ":/icon/resources/icon/Linear.png",
    ":/icon/resources/icon/Mirror.png",    ":/icon/resources/icon/Stencil_Circle.png",
    ":/icon/resources/icon/Rectangle.png", ":/icon/resources/icon/LoveHeart.png",
    ":/icon/resources/icon/Star.png",
};

const QString ManagerButtonSelected_qss = ManagerButton("@accent", "");
const QString ManagerButtonNormal_qss = ManagerButton("@field", "");
const QString ManagerButtonSelectedLeft_qss = ManagerButton("@accent", kCaptionAtLeft);
const QString ManagerButtonNormalLeft_qss = ManagerButton("@field", kCaptionAtLeft);

// Suffixes are listed without the dot.
const QStringList RefAudioExtensions{"mp3", "wav", "flac", "ogg", "m4a", "wma", "aac"};
const QStringList RefImageExtensions{"png", "jpg", "jpeg", "bmp", "gif", "webp"};
const QStringList RefVideoExtensions{"mp4", "avi", "mkv", "wmv", "mov", "webm", "flv"};
