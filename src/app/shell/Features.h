#pragma once

#include <QString>

#include <functional>
#include <map>

class QDialog;
class QWidget;
struct RegisterActivity;

/// How a folder reaches a dialog or page of a folder above it: that folder registers a factory, which the launcher has
/// it do before the first window is made. An entry with no factory is hidden, or calls SayUnavailable. GUI thread.
namespace Features {

/// The pages that are known by keys of one enum, such as PageSubType, PropertyPageId or HomePage.
template <class Key>
class Pages {
public:
    using Factory = std::function<QWidget*(QWidget* parent)>;

    static void Register(Key key, Factory factory) { s_factories[key] = std::move(factory); }
    /// The entry is hidden again.
    static void Unregister(Key key) { s_factories.erase(key); }
    static bool Has(Key key) { return s_factories.contains(key); }
    /// Null when the key has no factory.
    static QWidget* Create(Key key, QWidget* parent) { return Has(key) ? s_factories.at(key)(parent) : nullptr; }

private:
    static inline std::map<Key, Factory> s_factories;
};

struct AccountDialogs {
    /// The login dialog of the interface's language, showing the picture at that address. It asks the service for its
    /// QR code only once `banner` has been called, so that its requests come after the promotion's.
    std::function<QDialog*(QWidget* parent, const QString& bannerUrl)> login;
    /// Shows the picture at that address (none when empty) in a login dialog that `login` made, and lets it ask the
    /// service for its QR code.
    std::function<void(QDialog* login, const QString& bannerUrl)> banner;
    /// The invitation to sign up.
    std::function<QDialog*(QWidget* parent, const RegisterActivity& activity)> promotion;
};

AccountDialogs& Account();

/// Tells the user that this build lacks what they asked for.
void SayUnavailable(QWidget* parent);

} // namespace Features
