#pragma once

#include <QString>

namespace platform {

/// The folder that holds Veldra's libraries and plug-in folders, with no slash at its end.
/// Under Python this is not the folder of the executable, which is the interpreter.
QString ProgramFolder();

/// Veldra's folder of the user's own data (made if missing), with no slash at its end. Never the working folder.
QString DataFolder();

/// A helper program such as "ffmpeg": the copy in the program folder, else the bare name for the search path.
QString ToolProgram(const QString& name);

/// The path under which an open file has a name in its folder; empty for a file that has none, such as a temporary
/// made without a name or one already removed.
QString NameOfOpenFile(int descriptor);

/// Gives the process Veldra's fixed application name, so that the editor and scripts use the same data folders.
void ClaimApplicationName();

} // namespace platform
