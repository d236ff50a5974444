#include "presentation/KTApplicationShell.h"
#include "screens/KTLoginModal.h"
#include "screens/KTTourStops.h"

#include <QtQml/QQmlExtensionPlugin>

// The screens' QML module is linked statically; its scenes are found by name at run time.
Q_IMPORT_QML_PLUGIN(SavorlanePlugin)

int main(int argc, char **argv)
{
    KTTourStops::install();
    KTLoginModal::install();
    return KTApplicationShell::run(argc, argv);
}
