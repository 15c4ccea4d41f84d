#include "app/TApplication.h"
#include "ui/ErrorBox.h"
#include "ui/Unit1.h"

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    try {
        TForm1 form;
        form.show();
        return application.exec();
    } catch (const std::exception& error) {
        // The window could not be made: say why before the process ends.
        ShowErrorBox(error);
        return 1;
    }
}
