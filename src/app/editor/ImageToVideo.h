#pragma once

class MainWindow;

/// Opens the image-to-video page of the window's panel. With `choosePicture` the user first picks a frame of the
/// draft or a picture file, which becomes the page's first frame; a cancelled choice opens nothing. GUI thread.
void OpenImageToVideo(MainWindow& window, bool choosePicture);
