#pragma once

/// Gives the property panel the speed pages of video clips. Once, before the panel makes its first page.
void RegisterSpeedPages();
