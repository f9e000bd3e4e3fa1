#pragma once

/// Gives the property panel the pages of video and sticker clips. Once, before the panel makes its first page.
void RegisterVideoPages();
