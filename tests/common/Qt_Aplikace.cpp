/*
 * Builds the process's single QApplication on the first call, choosing the platform before the
 * constructor reads it.
 */
#include "common/Qt_Aplikace.h"

namespace test {

QApplication& Qt_Aplikace() {
  static QApplication* aplikace = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps referring to argc and argv after construction, so they must outlive this
    // lambda.
    static int argc = 1;
    static char nazev[] = "trivasto_test";
    static char* argv[] = {nazev, nullptr};
    return new QApplication(argc, argv);
  }();
  return *aplikace;
}

}  // namespace test
