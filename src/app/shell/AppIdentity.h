#pragma once

/// Which Veldra this is.
namespace AppIdentity {

/// Major, minor, patch and build.
inline constexpr char kVersion[] = "1.5.0.0";
inline constexpr char kChannel[] = "200";

/// True for Cormy, the e-commerce edition.
bool IsCormy();

} // namespace AppIdentity
