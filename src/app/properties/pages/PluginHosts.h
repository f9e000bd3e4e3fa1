#pragma once

#include "properties/PropertyTabsHost.h"
#include "properties/pages/PluginClipPage.h"

/// The parameters of a filter clip: a shader filter's generated rows, or the intensity of a built-in or colour-table
/// filter. GUI thread; made by the filter host's first tab.
class FilterPropety : public PluginClipPage {
    Q_OBJECT

public:
    using PluginClipPage::PluginClipPage;
};

/// The parameters of an effect clip, or the notice that its plug-in is missing. GUI thread.
class EffectPropety : public PluginClipPage {
    Q_OBJECT

public:
    using PluginClipPage::PluginClipPage;
};

/// The host of filter clips: "滤镜", and "蒙版" for shader filters only (a built-in or colour-table filter has no
/// mask). Owned by the property panel; GUI thread.
class FilterPropertyWidget : public PropertyTabsHost {
    Q_OBJECT

public:
    explicit FilterPropertyWidget(QWidget* parent);
};

/// The host of effect clips: "特效" and "蒙版". Of several effect clips the last is edited. GUI thread.
class EffectPropertyWidget : public PropertyTabsHost {
    Q_OBJECT

public:
    explicit EffectPropertyWidget(QWidget* parent);
};

/// The host of stickers: "基础" (placement, cut-out, mask, beauty), "动画" and "调整", every page borrowed from the
/// pages that it shares with the video host. A multi-selection sees the placement, beauty and adjustment alone. GUI
/// thread.
class DecalPropertyWidget : public PropertyTabsHost {
    Q_OBJECT

public:
    explicit DecalPropertyWidget(QWidget* parent);
};

/// Puts the three hosts into the panel's host table.
void RegisterPluginHosts();
