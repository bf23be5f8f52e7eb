#pragma once
// The widget application of a test program, for tests of windows and dialogs.

#include <QApplication>

namespace test {

// Made on first use, on Qt's offscreen platform unless QT_QPA_PLATFORM names another;
// it lives until the process ends.
QApplication& Qt_Aplikace();

}  // namespace test
