/*
 * Runs the registered benchmarks in a sandbox that is made before the QApplication and outlives
 * it, once Google Benchmark has taken its own flags out of argv.
 */
#include "support/Sandbox.h"
#include "support/Servers.h"

#include <QApplication>
#include <QLoggingCategory>
#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    QLoggingCategory::setFilterRules("*.debug=false\n*.info=false");
    const test::Sandbox sandbox;
#ifdef VELDRA_BENCHMARK_ON_SCREEN
    const test::PrivateDisplay display;
#endif
    const QApplication application(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
