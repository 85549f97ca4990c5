// Every test binary runs with a QApplication on Qt's offscreen platform, so
// controls can be built without a display. On Windows the controls need
// nothing started: the window system is always there.

#include <gtest/gtest.h>

#ifdef _WIN32

#include <cstdio>

int main(int argc, char** argv)
{
    // Under Wine the output is a pipe, fully buffered: a test program that
    // died early would show nothing of how far it got.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#else

#include <QApplication>

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QApplication::setApplicationName("tallomir");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#endif
