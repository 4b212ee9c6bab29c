// One main for every test program: a QApplication exists for the whole run, so tests may create
// widgets, images and timers. Pure tests run it on the offscreen platform (see CMakeLists.txt).
#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale::c());
    return RUN_ALL_TESTS();
}
