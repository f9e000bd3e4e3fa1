/*
 * Builds the tabbed host for text clips out of one list of tab descriptions, and registers it and
 * its pages by their ids. The base class makes the pages from the list; the host then picks two of
 * them out by position.
 */
#include "properties/text/TextPropertyWidget.h"

#include "properties/text/ReadAloudPages.h"
#include "properties/text/ReadAloudTab.h"
#include "properties/text/TextAnimPropertySub.h"
#include "properties/text/TextPropertySub.h"
#include "shell/Features.h"

using enum PropertyPageId;

namespace {

// Positions in the list that Tabs returns. Moving or inserting a tab there means changing these
// too.
constexpr int kTextTab = 0;
constexpr int kReadTab = 2;

std::vector<PropertyTabsHost::Tab> Tabs(const TextPropertyWidget* host)
{
    return {{.title = QT_TRANSLATE_NOOP("TextPropertyWidget", "Text"),
             .pages = {Text_Text},
             .make = [](QWidget* parent) { return new TextPropertySub(parent); },
             .madeWithHost = true},
            {.title = QT_TRANSLATE_NOOP("TextPropertyWidget", "动画"),
             .pages = {Text_Anim_In, Text_Anim_Out, Text_Anim_Loop},
             .make = [](QWidget* parent) { return new TextAnimPropertySub(parent); },
             .followsPlayHead = false},
            ReadAloudTab::Make(QT_TRANSLATE_NOOP("TextPropertyWidget", "Read"),
                               [host] { return host->TextPage()->textEdit(); })};
}

} // namespace

// Tabs gets a half-built host: the reading tab's lambda may only be stored for now, as m_text is
// set after the base has made the text page.
TextPropertyWidget::TextPropertyWidget(QWidget* parent)
    : PropertyTabsHost(Tabs(this), parent), m_text(qobject_cast<TextPropertySub*>(PageOf(kTextTab)))
{
}

void TextPropertyWidget::ResetUI()
{
    PropertyTabsHost::ResetUI();
    ReadAloudTab::Reset(PageOf(kReadTab));
}

void RegisterTextPages()
{
    Features::Pages<PropertyWidgetType>::Register(PropertyWidgetType::Widget_Text,
                                                  [](QWidget* parent) { return new TextPropertyWidget(parent); });
    Features::Pages<PropertyPageId>::Register(Text_Text, [](QWidget* parent) { return new TextPropertySub(parent); });
    RegisterReadAloudPages();
}
