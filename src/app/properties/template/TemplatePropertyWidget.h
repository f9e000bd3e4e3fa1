#pragma once

#include "properties/PropertyTabsHost.h"

/// The host of a video-template clip: its placement, the texts inside it and its two volumes. The text tab shows only
/// for a template that has texts. GUI thread; made by the panel.
class TemplatePropertyWidget : public PropertyTabsHost {
    Q_OBJECT

public:
    explicit TemplatePropertyWidget(QWidget* parent = nullptr);
};

/// The host of a text-template clip: its placement, and the words, arrangement, animations and images of its texts.
class TextTemplatePropertyWidget : public PropertyTabsHost {
    Q_OBJECT

public:
    explicit TextTemplatePropertyWidget(QWidget* parent = nullptr);
};
