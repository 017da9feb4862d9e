// Velorin Dossava: a catalogue of documents kept in a MySQL or MariaDB table.
#include "config/LeerValorIni.h"
#include "ui/ApplicationIdentity.h"
#include "ui/QtModalDialogs.h"
#include "ui/UnidadMenuPrincipal.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    setApplicationIdentity();

    QtModalDialogs dialogs;
    TformMenuPrincipal formMenuPrincipal(dialogs, settingsFilePath(QCoreApplication::applicationFilePath()));
    dialogs.setParentWindow(&formMenuPrincipal);
    formMenuPrincipal.showCentred();
    // 0 once the window has closed; a failure of the event loop itself is
    // the only other way out, and then the shell should hear of it.
    return application.exec();
}
