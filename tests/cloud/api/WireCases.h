#pragma once

#include "support/SignalLog.h"

#include <functional>
#include <optional>
#include <vector>

class U7VideoHttpCall;
class U7VideoHttpCallAsync;

enum class Token { Never, Always, IfNotEmpty };

/// One typed call: what it puts on the wire, and what it makes of a reply. JSON is written with single quotes.
template <typename Client>
struct WireCase {
    /// Returns the reply's body, for a call that gives it.
    std::function<std::optional<QByteArray>(Client& client, const QString& token)> call;
    /// "POST /path?query"; "FORM" is a multipart POST.
    QString request;
    Token token;
    /// For a form, each text part's value and each file part's list of names.
    QByteArray body = "{}";
    /// The members of a reply beside its code of 0 and its message "ok".
    QByteArray reply = "{}";
    std::optional<test::Emission> answer = {};
    QByteArray headers = "{}";
};

/// Wraps an expression of the client `c` and the token `t`.
#define CALL(...)                                                                                                      \
    [=](auto& c, [[maybe_unused]] const QString& t) -> std::optional<QByteArray> {                                     \
        if constexpr (std::is_same_v<decltype(__VA_ARGS__), QByteArray>) {                                             \
            return __VA_ARGS__;                                                                                        \
        } else {                                                                                                       \
            __VA_ARGS__;                                                                                               \
            return std::nullopt;                                                                                       \
        }                                                                                                              \
    }

/// `file` is an existing file named "a.png".
std::vector<WireCase<U7VideoHttpCall>> BlockingCases(const QString& file);
std::vector<WireCase<U7VideoHttpCallAsync>> AsyncCases(const QString& file);
