#pragma once

#include "home/FeatureTiles.h"

class InitialWidget;

/// What the feature tiles do: make a new draft, and bring the editor to the right tool. GUI thread.
namespace QuickFunctions {

void Run(FunctionWidget2::FuncType function, InitialWidget& start);
void Run(RecommendFuncWidget::FuncType function, InitialWidget& start);

/// The video on the timeline, ready to have a colour keyed out.
void Rubber(const QString& videoFile, InitialWidget& start);
void Transcode(const QString& videoFile, InitialWidget& start);

} // namespace QuickFunctions
