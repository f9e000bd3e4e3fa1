#pragma once

#include <QProcessEnvironment>

/// A child process whose engine cannot load its AI module, as where the module was not installed.
namespace test {

/// The environment of such a child: a program folder of the engine's libraries as they are built, without the AI
/// module, each linked (or copied) into a folder of the test's own, which the child's loader searches first.
QProcessEnvironment WithoutAiModule();

} // namespace test
