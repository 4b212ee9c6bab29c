// The graphics settings program: one window; the program ends when it closes.
#include "common/program_folder.h"
#include "settings/prog_settings.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The shell reads "settings.dat" from the same folder (an installed copy: the user's own).
    hv3dsettings::TForm1 form(CurrentDataFolders().settings);
    form.show();
    return app.exec();
}
