// main() for GoogleTest programs that need a QApplication (widgets, timers,
// event loops).  The platform comes from QT_QPA_PLATFORM; ctest sets it to
// offscreen, and a hand run without a display falls back to it as well.
// The application object sets the locale from the environment, as in the
// program; system error texts are put back to English, which tests compare.
#include <QApplication>
#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_MESSAGES, "C");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
