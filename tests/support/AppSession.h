#pragma once

#include "shell/Features.h"
#include "support/AppPrompts.h"
#include "support/Draft.h"

#include <string>

namespace test {

enum class Language { Chinese, English };

/// The application as the launcher leaves it before the first window: themed, translated, with the engine and the
/// singletons running, and every prompt scripted. Make it after a CloudService and before any widget.
class AppSession {
public:
    explicit AppSession(Language language = Language::Chinese);
    ~AppSession();
    Q_DISABLE_COPY_MOVE(AppSession)

    /// Logs in with a token of CloudService::SignIn, without a dialog.
    void LogIn(const QString& token, const QString& name = "tester");
    /// Whether the profile that a login asks the service for has come back, with its picture. Until then that request
    /// is out, and a login that runs out meanwhile ends the session before anything that the test sends after it.
    static bool ProfileArrived();

    ScriptedPrompts prompts;

private:
    /// Put back at the end, as a test may give the login and sign-up dialogs stand-ins that live no longer than it,
    /// or choose another edition.
    const Features::AccountDialogs m_accountDialogs = Features::Account();
    const std::string m_edition;
};

/// An AppSession with a new and empty draft open.
class AppDraft : public AppSession, public Draft {
public:
    explicit AppDraft(Language language = Language::Chinese) : AppSession(language), Draft(EngineRuns()) {}
};

} // namespace test
