/*
 * Compiles a small locale with localedef and switches the C library's number format to it, until
 * the destructor returns to "C". This holds for the whole process, not for one thread.
 */
#include "support/DecimalComma.h"

#include "support/Program.h"
#include "support/Sandbox.h"

#include <QFile>
#include <QFileInfo>

#include <clocale>

namespace test {

DecimalComma::DecimalComma()
{
    // The locale is compiled here, because a build machine has none installed.
    const QString charmap = WriteFile(ScratchPath("locales/charmap"),
                                      "<escape_char> /\nCHARMAP\n<U002C> /x2c\n<U002E> /x2e\nEND CHARMAP\n");
    // A grouping of -1 means no thousands separators: 1234.5 prints as 1234,5.
    const QString source =
        WriteFile(ScratchPath("locales/source"), "LC_NUMERIC\ndecimal_point \"<U002C>\"\n"
                                                 "thousands_sep \"\"\ngrouping -1\nEND LC_NUMERIC\n");
    const Finished compiler = Run({"localedef", "--force", "-f", charmap, "-i", source, ScratchPath("locales/comma")});
    // Has to come before setlocale, which looks for "comma" in this folder.
    qputenv("LOCPATH", QFile::encodeName(QFileInfo(source).path()));
    if (!std::setlocale(LC_NUMERIC, "comma") || *std::localeconv()->decimal_point != ',')
        qFatal("no decimal-comma locale: %s", compiler.errors.constData());
}

DecimalComma::~DecimalComma()
{
    std::setlocale(LC_NUMERIC, "C");
    qunsetenv("LOCPATH");
}

} // namespace test
