// main() for GoogleTest programs without a QApplication.  Like the programs,
// they take their locale from the environment, so that a run of the suite
// under LANG=de_DE.UTF-8 checks the libraries with a decimal comma.  System
// error texts stay in English: tests compare them.
#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_MESSAGES, "C");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
