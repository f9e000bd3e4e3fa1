#pragma once

#include "properties/PropertyTabsHost.h"

#include <functional>

class QTextEdit;

/// The read-aloud tab of the hosts of texts, offered where the build has a reading page (the factory of
/// `Text_Read_Basic`, whose page holds the basic and the clone sub pages). The page reads the words of the host's text
/// box as they are being typed. GUI thread.
namespace ReadAloudTab {

/// The tab titled `title` (untranslated). `textBox` gives the host's text box, which the page is handed each time the
/// tab is built; the tab follows no play head.
PropertyTabsHost::Tab Make(const char* title, std::function<QTextEdit*()> textBox);
/// Puts the reading page back to its first state; nothing for null, a tab not built yet.
void Reset(QWidget* page);

} // namespace ReadAloudTab
