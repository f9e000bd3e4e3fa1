#pragma once

#include <QString>
#include <QStringList>

#include <array>

/// Texts and lists that several folders of the application share. They are built when the library is loaded and
/// never change. Style sheets name the theme's colours ("@accent"); apply them with Theme::SetStyle.

namespace U7 {

/// The navigation button: %1 is its icon, %2 the icon when it is hovered, pressed or selected (property select="1").
extern const QString qss;
/// The underlined text tab, in its two states.
extern const QString NavigationButtonSub_qss;

} // namespace U7

/// The pictures of the mask shapes, in the order of the stored shape: none, linear, mirror, circle, rectangle, heart
/// and star.
extern const std::array<QString, 7> itemImg;

/// The category buttons of the resource panel's pages: the chosen one and the others, with the caption centred or
/// at the left.
extern const QString ManagerButtonSelected_qss;
extern const QString ManagerButtonNormal_qss;
extern const QString ManagerButtonSelectedLeft_qss;
extern const QString ManagerButtonNormalLeft_qss;

/// The suffixes, in lower case, that make a reference material a sound, a picture or a video.
extern const QStringList RefAudioExtensions;
extern const QStringList RefImageExtensions;
extern const QStringList RefVideoExtensions;
