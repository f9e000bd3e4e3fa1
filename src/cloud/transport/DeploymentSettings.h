#pragma once

#include <QString>

/// What differs from one deployment of Veldra to the next: service addresses, model ids, contact details.
/// Each setting has a default chosen at build time and an environment variable of the same name that overrides it
/// (docs/settings.md). Safe to read from any thread.
namespace deployment {

enum class Setting {
    ApiBase,
    ModelBase,
    TextBase,
    TextSilenceSeconds,
    StyleTransferBase,
    AnalysisBase,
    OutsideVideoBase,
    OutsideVideoModel,
    ChatBase,
    ChatModel,
    DocsBase,
    WebBase,
    AgreementUrl,
    SupportEmail,
    SupportPhone,
    ProductVideoLengths,
    UiLanguage,
};

/// Empty when the deployment has none. A base comes without a trailing slash, and counts as unset unless it is
/// https://, or http:// on loopback; the model base may also be a local folder given as a file:/// address.
QString Value(Setting setting);

/// The name of the CMake variable and of the environment variable, such as "U7_API_BASE".
const char* Name(Setting setting);

} // namespace deployment
