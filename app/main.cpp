#include "app/TApplication.h"
#include "ui/ErrorBox.h"
#include "ui/Unit1.h"

#include <csignal>

int main(int argc, char** argv)
{
    // A file-size limit then fails the write with "File too large", shown in the error box, instead of
    // killing the program in the middle of a save.
    std::signal(SIGXFSZ, SIG_IGN);
    TApplication application(argc, argv);
    try {
        TForm1 form;
        form.show();
        return application.exec();
    } catch (...) {
        // The window could not be made: say why before the process ends.
        ShowErrorBox(std::current_exception());
        return 1;
    }
}
