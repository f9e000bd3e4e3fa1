#pragma once

/// The categories of the resource panel, in the order of their buttons.
enum class PageType { Media = 0, Audio, Text, Decal, Effect, Transition, Filter, AI, Toolbox };
