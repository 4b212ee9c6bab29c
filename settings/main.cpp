// The graphics settings program: one window; the program ends when it closes.
#include "common/program_folder.h"
#include "settings/prog_settings.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TForm1 form(ProgramFolder());
    form.show();
    return app.exec();
}
