#pragma once

#include <QMargins>

#include <optional>

class QWidget;

// The frame the window manager will put around a top-level window, asked of it before the window appears, so
// that the window can be fitted and centred by its real outer size. None where no window manager answers:
// where none offers to, nothing is waited for.
std::optional<QMargins> WindowManagerFrame(QWidget& window);
