#pragma once

#include "ScriptedDialogs.h"
#include "TestDatabase.h"

#include "ui/UnidadMenuPrincipal.h"

#include <QApplication>
#include <QDate>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A file of the given bytes in a scratch folder; `name` may hold subfolders that exist.
inline QString writeFile(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// A file's bytes, or "<missing>" when it cannot be read.
inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every byte value once, in order: content no text conversion leaves alone.
inline QByteArray everyByteValue()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return bytes;
}

// A window's session reading its settings from a settings file, as the program's.
inline std::unique_ptr<DocumentSession> sessionFromFile(const QString& settingsFile)
{
    return std::make_unique<DocumentSession>(SettingsSource::fromFile(settingsFile));
}

// A window's session on the given settings, with no settings file.
inline std::unique_ptr<DocumentSession> sessionOn(const ConnectionSettings& settings)
{
    return std::make_unique<DocumentSession>(SettingsSource::given(settings));
}

// A settings file in a scratch folder.
inline QString writeSettingsFile(const QTemporaryDir& folder, const QByteArray& contents)
{
    return writeFile(folder, QStringLiteral("dossava.INI"), contents);
}

inline QByteArray settingsFor(const ConnectionSettings& settings)
{
    return "[BD]\nServidor=" + settings.hostName.toUtf8() + "\nPuerto=" + QByteArray::number(settings.port) +
           "\nCatálogo=" + settings.database.toUtf8() + "\nUsuario=" + settings.user.toUtf8() +
           "\nContraseña=" + settings.password.toUtf8() + "\n";
}

// The main window on a private database, with scripted dialogs.
struct WindowFixture {
    explicit WindowFixture(int rows = 0, const QByteArray& table = TestDatabase::standardTable)
        : WindowFixture(rows, table, TestDatabase::historyFor(table))
    {
    }
    WindowFixture(int rows, const QByteArray& table, TestDatabase::History history) : database(table, history)
    {
        for (int i = 1; i <= rows; ++i)
            database.exec("INSERT INTO documentos (ficherodescripcion, fechaalta) VALUES ('documento " +
                          QByteArray::number(i) + "', '" + registered(i) + " 09:15:00')");
        window = std::make_unique<TformMenuPrincipal>(dialogs, sessionOn(database.settings()));
        dialogs.watchedWindow = window.get();
    }

    // Row i is dated the 10th of the i-th month from January 2024, however many rows there are.
    static QByteArray registered(int row)
    {
        return QDate(2024, 1, 10).addMonths(row - 1).toString(Qt::ISODate).toLatin1();
    }

    void showAndActivate()
    {
        window->show();
        QApplication::setActiveWindow(window.get());
        if (!QTest::qWaitForWindowActive(window.get()))
            qFatal("window not active");
    }

    QTemporaryDir folder;
    TestDatabase database;
    ScriptedDialogs dialogs;
    std::unique_ptr<TformMenuPrincipal> window;
};
