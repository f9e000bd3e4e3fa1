/*
 * Checks what the program text relies on at run time: built-in resource paths and translations.
 * The first two tests scan the source tree, one by pattern and one through a Python script, and
 * the last switches the language back and forth.
 */
#include "kit/Theme.h"
#include "kit/Translations.h"

#include "support/Sandbox.h"

#include <QDirIterator>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(Resources, EveryPathInTheCodeResolves)
{
    // A path that is completed at run time is checked as far as its folder. No font is built in.
    const QRegularExpression path(R"((?<!\w)(:/(?!font/)\w+/(?:[\w.-]+/)*)([\w-]+\.\w+)?)");
    QDirIterator sources(test::SourcePath("src"), {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
    while (sources.hasNext()) {
        QString text = QString::fromUtf8(test::ReadFile(sources.next()));
        // Both short spellings are expanded to the icon folder first, so that icon names are
        // matched as full resource paths.
        text.replace(QRegularExpression(R"(@icons/|Theme::Icon\(")"), Theme::Icon({}));
        for (const auto& match : path.globalMatch(text))
            EXPECT_TRUE(QFile::exists(match.captured())) << qPrintable(sources.fileName() + ": " + match.captured());
    }
}

TEST(Translations, EveryTextInTheCodeHasOneAndTheTableGivesEachTextOnce)
{
    // execute waits for the script and returns its exit code, or a negative number if it cannot
    // start or crashes, so a missing interpreter fails the test as well.
    EXPECT_EQ(QProcess::execute(test::PythonProgram(),
                                {test::SourcePath("tools/translations.py"), "check",
                                 test::SourcePath("resources/translations.tsv"), test::SourcePath("src")}),
              0);
}

TEST(Translations, OurTextsAndQtsFollowTheLanguage)
{
    const auto qtText = [] { return QMessageBox({}, {}, {}, QMessageBox::Cancel).button(QMessageBox::Cancel)->text(); };
    InstallTranslations(true);
    EXPECT_EQ(QObject::tr("取消"), "Cancel");
    EXPECT_EQ(qtText(), "Cancel");
    // Our source texts are Chinese and come back as they are, whereas Qt's are English and still
    // need a translation.
    InstallTranslations(false);
    EXPECT_EQ(QObject::tr("取消"), "取消");
    EXPECT_EQ(qtText(), "取消");
}
