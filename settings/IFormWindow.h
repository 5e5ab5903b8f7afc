// IFormWindow: what CMyGlobal::PlaceForm needs of a window that remembers its place. The Qt
// windows implement it over QWidget::setGeometry (which repaints on the next event loop turn,
// not at once); tests implement it with a plain recorder.
#pragma once

class IFormWindow {
  public:
    virtual ~IFormWindow() = default;
    // Moves and sizes the window, in pixels of the screen.
    virtual void SetFormBounds(int left, int top, int width, int height) = 0;
};
