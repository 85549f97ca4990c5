// Every test binary runs with a QApplication on Qt's offscreen platform, so
// controls can be built without a display.

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QApplication::setApplicationName("tallomir");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
