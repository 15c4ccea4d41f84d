#pragma once

#include <QMargins>

class QWidget;

// The frame the window manager will put around a top-level window, asked of it before the window appears, so
// that the window can be fitted and centred by its real outer size. Empty where no window manager can tell:
// then nothing is waited for, and the outer size is the client size.
QMargins WindowManagerFrame(QWidget& window);
