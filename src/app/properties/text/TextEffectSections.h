#pragma once

#include <QObject>

class TextPropertySub;

/// The shadow, the extrusion and the glow of the bound texts: three foldable sections of the text page, each a
/// switch and keyframed rows, made when they first open. The glow's angles show for the emitting style only. Owned
/// by the page, on the GUI thread.
class TextEffectSections : public QObject {
    Q_OBJECT

public:
    explicit TextEffectSections(TextPropertySub& page);
};
