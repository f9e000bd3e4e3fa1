#pragma once

#include <QString>

/// The face privacy engine: finds, follows and hides faces with the local models.
class U7FacePrivacyEngine {
public:
    /// The path of an installed model file (its name in UTF-8), or empty when there is none. Looks in the user's model
    /// folder, then in the "models" folders beside and above the program, then in the working folder's; whether the
    /// file is large enough is the caller's test. Safe on any thread.
    static QString FindModelFile(const char* fileName);
};
