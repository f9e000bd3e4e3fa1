#pragma once

#include "properties/PropertyTabsHost.h"

class TextPropertySub;

/// The host of text clips: its tabs "Text" (the text page), "动画" (the text animations) and, where the build has it,
/// "Read" (the reading aloud of the text). Only the text page is made at once; the others when first shown. A selection
/// of several clips shows only the text page. The animations and the reading do not follow the play head. Unbinding
/// lets go of every clip. Made by the property panel, on the GUI thread.
class TextPropertyWidget : public PropertyTabsHost {
    Q_OBJECT

public:
    explicit TextPropertyWidget(QWidget* parent = nullptr);

    /// The pages' controls, and the reading page when it is built.
    void ResetUI() override;

    /// Never null.
    TextPropertySub* TextPage() const { return m_text; }

private:
    TextPropertySub* m_text = nullptr;
};

/// Gives the property panel the host and pages of text clips. Once, before the panel makes its first host.
void RegisterTextPages();
