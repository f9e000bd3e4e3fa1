#pragma once

#include <QString>

#include <string>

/// What differs from one deployment of Veldra to the next: service addresses, model ids, contact details.
/// Each setting has a default chosen at build time and an environment variable of the same name that overrides it
/// (docs/settings.md). The one table of them for the whole program; safe to read from any thread.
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

namespace cloud {

/// The base address of the cloud API, without a trailing slash; empty when the deployment has none.
QString ApiBase();
/// The base address of the model-file server, in the same form.
QString ModelBase();
/// The program runs as the e-commerce edition.
bool IsCommerceEdition();

} // namespace cloud

/// The edition code ("EC" is the e-commerce edition), empty by default. The launcher sets it before any request; the
/// transport defines it and sends it with each request, and this is the application's view of it.
extern std::string sVeldraBranchCode;
