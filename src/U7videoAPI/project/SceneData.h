#pragma once

#include "clipmodel/SceneDocument.h"

#include <cstdint>
#include <string>
#include <vector>

// A whole scene file. Fields are named after their JSON keys and are read like those of a SceneDocument.

struct GlobalSettings {
    std::string update_time;
    std::string create_time;
    std::string version;
    std::string user;
    std::string creator;
    std::string playerhead_time;
    std::string projectDir_path;
};

struct WindowSettings {
    std::int32_t height = 0;
    std::int32_t width = 0;
    double scale = 1.0;
};

/// Written back as it was read.
struct UISettings {
    WindowSettings timeline_window;
    WindowSettings library_window;
    WindowSettings play_window;
    WindowSettings attribute_window;
};

/// One entry of an asset library.
struct AssetData {
    bool operator==(const AssetData&) const = default;

    std::string id;       ///< The cloud resource id; "-1" for a local file.
    std::string filepath; ///< Empty for a cloud resource.
    std::string type;     ///< "library|page".
    std::string subtype;  ///< The source.
    std::int32_t duration = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

struct SceneData {
    GlobalSettings global_settings;
    UISettings ui_settings;
    SceneDocument doc;
    std::vector<AssetData> medias;
};

void to_json(nlohmann::json& json, const GlobalSettings& record);
void from_json(const nlohmann::json& json, GlobalSettings& record);
void to_json(nlohmann::json& json, const WindowSettings& record);
void from_json(const nlohmann::json& json, WindowSettings& record);
void to_json(nlohmann::json& json, const UISettings& record);
void from_json(const nlohmann::json& json, UISettings& record);
void to_json(nlohmann::json& json, const AssetData& record);
void from_json(const nlohmann::json& json, AssetData& record);
void to_json(nlohmann::json& json, const SceneData& record);
void from_json(const nlohmann::json& json, SceneData& record);
