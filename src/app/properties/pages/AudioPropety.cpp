/*
 * Declares the tabs for sound clips as a fixed list and hands it to `PropertyTabsHost`, so this
 * class adds no behaviour of its own beyond the choice of pages and their flags.
 */
#include "properties/pages/AudioPropety.h"

using enum PropertyPageId;

AudioPropety::AudioPropety(QWidget* parent)
    : PropertyTabsHost({{.title = QT_TRANSLATE_NOOP("AudioPropety", "基础"),
                         .pages = {Audio_Base},
                         .madeWithHost = true,
                         .openedById = false},
                        {.title = QT_TRANSLATE_NOOP("AudioPropety", "调速"),
                         .pages = {Audio_Speed},
                         .madeWithHost = true,
                         .followsPlayHead = false}},
                       parent)
{
    setObjectName("AudioPropety");
}
