#pragma once

/// Enters this folder's pages into `Features::Pages<PropertyPageId>`, except where another page has the id already.
void RegisterCommonPages();
