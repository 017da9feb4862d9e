// Velorin Dossava: a catalogue of documents kept in a MySQL or MariaDB table.
#include "config/ConnectionSettingsFile.h"
#include "config/LeerValorIni.h"
#include "config/ProgramSettingsFile.h"
#include "config/SettingsSource.h"
#include "index/CommandLineIndexing.h"
#include "ui/ApplicationIdentity.h"
#include "ui/QtModalDialogs.h"
#include "ui/UnidadMenuPrincipal.h"

#include <QApplication>
#include <QTextStream>

#include <cstring>

namespace {

// `dossava --indexar`: the text of the files, without a window.
bool asksForIndexing(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--indexar") == 0)
            return true;
    return false;
}

int index(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream errors(stderr);
    const QString settingsFile = settingsFilePath(QCoreApplication::applicationFilePath());
    try {
        ConnectionSettings settings;
        readConnectionSettings(settingsFile, settings);
        const ProgramSettings program = readProgramSettings(settingsFile);
        return runCommandLineIndexing(settings, ExtractorRun::besideApplication(program.ocr), out, errors);
    } catch (const DossavaError& error) {
        errors << error.userMessage() << Qt::endl;
        return 1;
    }
}

}

int main(int argc, char* argv[])
{
    if (asksForIndexing(argc, argv))
        return index(argc, argv);
    QApplication application(argc, argv);
    setApplicationIdentity();

    QtModalDialogs dialogs;
    // The window reads the settings and opens the catalogue as it is created.
    const QString settingsFile = settingsFilePath(QCoreApplication::applicationFilePath());
    TformMenuPrincipal formMenuPrincipal(dialogs,
                                         std::make_unique<DocumentSession>(SettingsSource::fromFile(settingsFile)));
    dialogs.setParentWindow(&formMenuPrincipal);
    formMenuPrincipal.showCentred();
    // 0 once the window has closed; a failure of the event loop itself is
    // the only other way out, and then the shell should hear of it.
    return application.exec();
}
