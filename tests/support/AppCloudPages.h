#pragma once

#include "resources/SplitManager.h"
#include "shell/Features.h"
#include "support/CloudService.h"

#include <QList>
#include <QObject>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

class ManagerAiItem;

/// What the tests of the cloud pages share: the stand-in service's addresses, the generation registry's record, a
/// declined login and the edition.
namespace test {

inline constexpr char kUploadAnnounce[] = "/file/requestUploadDemoPost";
inline constexpr char kMediaProcessSubmit[] = "/mediaProcess/submitMediaProcess";
inline constexpr char kMediaProcessPoll[] = "/mediaProcess/getMediaProcessInfo";
inline constexpr char kAiGenerateSubmit[] = "/aiGenerate/submitAiGenerate";

/// One way for a media job (an erase, a cut-out, a face swap) to fail: a scripted answer at `path`, or, with a
/// `status`, a job that the service takes and then ends with that status.
struct MediaJobFailure {
    const char* path;
    Fault fault;
    QString status;

    /// Before the job is started.
    void Script(CloudService& service) const;
    /// Once it is started: ends a taken job at its first poll. False when no poll came.
    [[nodiscard]] bool EndTakenJob(CloudService& service) const;
};

/// Whether the service is asked about no job again in `wait`, a few polls' time.
[[nodiscard]] bool PolledNoMore(const CloudService& service, std::chrono::milliseconds wait);

/// Whether every generation the registry knows has ended, well or not.
bool EveryGenerationEnded();

/// What the generation registry announces while it lives: each change of status once, and the type of every
/// announcement.
class GenerationLog {
public:
    GenerationLog();

    QList<int> statuses;
    QList<int> types;

private:
    QObject m_listener;
};

/// Scrolls the widget's first scroll area to its end, as a user does to have a paged list read its next page. Fails
/// the test when the list never has anything to scroll.
void ScrollToTheEnd(QWidget& widget);

/// Declines every login that is offered while it lives, as a user who closes the dialog does.
class DeclinedLogins {
public:
    DeclinedLogins();
    ~DeclinedLogins();
    Q_DISABLE_COPY_MOVE(DeclinedLogins)

    /// How many were offered.
    int count = 0;

private:
    decltype(Features::AccountDialogs::login) m_before;
};

/// The e-commerce edition for as long as it lives; made before the session, so that it is put back after it.
class CommerceEdition {
public:
    CommerceEdition();
    ~CommerceEdition();
    Q_DISABLE_COPY_MOVE(CommerceEdition)

private:
    std::string m_before;
};

/// The waits of the cloud jobs shortened for as long as it lives, so that a job whose answer or end never comes ends
/// within a test: the limits to `limit`, every poll's period to `period`.
class ShortCloudWaits {
public:
    explicit ShortCloudWaits(std::chrono::milliseconds limit = std::chrono::seconds(2),
                             std::chrono::milliseconds period = std::chrono::milliseconds(100));
    ~ShortCloudWaits();
    Q_DISABLE_COPY_MOVE(ShortCloudWaits)
};

/// A submission's answer that names another submission's id, so that the one that was sent never gets its own.
Fault AnswerForAnotherSubmission();

/// A two-second video that has sound, as the speech services are sent; made once.
QString SpokenVideo();

/// The page that `panel` shows for that category and sub page, as a `Page`; null, failing the test, when it shows
/// another or none.
template <class Page>
Page* ShowPage(SplitManager& panel, PageType category, PageSubType subPage)
{
    auto* page = qobject_cast<Page*>(panel.changeToPage(category, subPage));
    EXPECT_TRUE(page);
    return page;
}

/// The tile at `index` of the first result grid in `page`; null when there is none.
ManagerAiItem* ResultTile(QWidget* page, int index = 0);
/// Whether that tile has finished or failed.
bool ResultTileEnded(QWidget* page, int index = 0);

} // namespace test
