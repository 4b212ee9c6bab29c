// One main for every test program: a QApplication exists for the whole run, so tests may create
// widgets, images and timers. Pure tests run it on the offscreen platform (see CMakeLists.txt).
#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // The modules the engine and the shell load (the model reader) lie in the program folder.
    QCoreApplication::addLibraryPath(QStringLiteral(HV_PROGRAM_FOLDER));
    QLocale::setDefault(QLocale::c());
    return RUN_ALL_TESTS();
}
