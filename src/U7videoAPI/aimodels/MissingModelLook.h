#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>

/// Says when a model file that was missing is worth looking for again: at once after a model store has put a file in
/// place or the user's model folder has changed, and otherwise every few seconds, since a file may also be copied by
/// hand into one of the other folders searched. Looking costs several file lookups, and a frame that needs the model
/// asks every time. Owned by the holder of one model, under its lock.
class MissingModelLook {
public:
    static constexpr std::chrono::seconds kPatience{3};

    /// True the first time and whenever a look may now find what the last one did not; records the look.
    bool Due();
    /// Whether `Due` would now be true, recording nothing.
    bool WouldBeDue() const;
    /// The file was found: the next time it is missing is a first time again.
    void Found() { m_last.reset(); }

private:
    std::optional<std::chrono::steady_clock::time_point> m_last;
    std::filesystem::file_time_type m_folderTime{};
    std::uint64_t m_placed = 0;
};
