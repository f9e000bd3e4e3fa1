#pragma once

class QString;

/// Crash reports, and the description of the machine that goes with them. See PlatformCrash.h for how a crash reaches
/// the reporter, which writes "Dumps/dump_<time>" as ".dmp", ".stack.txt" and ".txt", and uploads the three.
namespace U7CERUtility {

void InstallCrashHandlers();
/// Tells a future reporter the edition, and which temporary folder to remove. Called once the engine runs.
void NoteEngineStarted();
/// The whole life of the reporter's process; returns its exit code.
int ReportCrash(int argc, char** argv);

/// Writes a report on the program, the processor, the system and the graphics.
void GetSystemInfo(const QString& path);
/// False when there is no OpenGL.
bool GetOpenGLVersion(int& major, int& minor);

} // namespace U7CERUtility
