// What a choice of files and folders for "Añadir documentos…" stands for:
// which files, in which order, and the names their entries take.
#include "common/ChosenFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

class tst_ChosenFiles : public QObject {
    Q_OBJECT

private slots:
    void foldersGiveTheirFiles_data();
    void foldersGiveTheirFiles();
    void foldersInsideAreFound();
    void entryNames_data();
    void entryNames();
};

namespace {

// A folder of every kind of entry:
//   b.txt, A.txt, .oculto, fifo, enlace -> b.txt, a-carpeta -> sub,
//   sub/c.txt, sub/más/d.txt
struct Folder {
    // Any failure ends the program through qFatal, so no test compares its results with a
    // half-made tree.
    Folder()
    {
        for (const char* name : {"b.txt", "A.txt", ".oculto", "sub/c.txt", "sub/más/d.txt"}) {
            QDir().mkpath(QFileInfo(path(name)).path());
            QFile file(path(name));
            if (!file.open(QIODevice::WriteOnly))
                qFatal("cannot write %s", name);
        }
        // QFile::link takes the target first. Both targets are full paths, so the links resolve
        // whatever the current directory is.
        if (::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600) != 0 ||
            !QFile::link(path("b.txt"), path("enlace")) || !QFile::link(path("sub"), path("a-carpeta")))
            qFatal("cannot make the special entries");
    }
    // An empty name gives the folder itself, which is how the rows below choose the whole tree.
    QString path(const QString& name) const { return dir.filePath(name); }
    QStringList paths(const QStringList& names) const
    {
        QStringList result;
        for (const QString& name : names)
            result << path(name);
        return result;
    }

    // Removed with its contents when the Folder goes; each data row builds a new one.
    QTemporaryDir dir;
};

}

void tst_ChosenFiles::foldersGiveTheirFiles_data()
{
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<bool>("foldersInside");
    QTest::addColumn<QStringList>("files");
    // By name, letter case aside; a link is a file, even to a folder; hidden names are left out.
    const QStringList top{"a-carpeta", "A.txt", "b.txt", "enlace", "fifo"};
    QTest::newRow("a folder") << QStringList{""} << false << top;
    // The link a-carpeta stays a single file even here: were it entered, c.txt would be listed a
    // second time as a-carpeta/c.txt.
    QTest::newRow("a folder and those inside, after its own files")
        << QStringList{""} << true << top + QStringList{"sub/c.txt", "sub/más/d.txt"};
    QTest::newRow("files as chosen, hidden too") << QStringList{"b.txt", ".oculto", "sub/c.txt"} << false
                                                 << QStringList{"b.txt", ".oculto", "sub/c.txt"};
    // The folder's files take its place in the choice, and sub/más/d.txt stays out because folders
    // inside are not wanted.
    QTest::newRow("a file and a folder") << QStringList{"b.txt", "sub"} << false << QStringList{"b.txt", "sub/c.txt"};
    // The path keeps the link's name instead of turning into sub/c.txt.
    QTest::newRow("a folder chosen through a link is entered")
        << QStringList{"a-carpeta"} << false << QStringList{"a-carpeta/c.txt"};
}

void tst_ChosenFiles::foldersGiveTheirFiles()
{
    QFETCH(QStringList, chosen);
    QFETCH(bool, foldersInside);
    QFETCH(QStringList, files);
    const Folder folder;
    QStringList result = ChosenFiles::filesOf(folder.paths(chosen), foldersInside);
    // The temporary folder has a different name on each run, so the paths are compared relative to
    // it.
    for (QString& path : result)
        path = QDir(folder.dir.path()).relativeFilePath(path);
    QCOMPARE(result, files);
}

void tst_ChosenFiles::foldersInsideAreFound()
{
    const Folder folder;
    QVERIFY(ChosenFiles::hasFolderInside({folder.path("")}));
    // One folder with another inside is enough, whatever is chosen beside it: sub holds más.
    QVERIFY(ChosenFiles::hasFolderInside({folder.path("b.txt"), folder.path("sub")}));
    // más holds only d.txt, so the answer is no although it is a folder itself.
    QVERIFY(!ChosenFiles::hasFolderInside({folder.path("sub/más")}));
    QVERIFY(!ChosenFiles::hasFolderInside({folder.path("b.txt")}));
}

void tst_ChosenFiles::entryNames_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("extension dropped") << "/d/informe anual.pdf" << "informe anual";
    QTest::newRow("only the last one") << "/d/copia.tar.gz" << "copia.tar";
    QTest::newRow("none") << "/d/LEEME" << "LEEME";
    // Cutting at the last dot would leave an empty name here, as that dot is the first character.
    QTest::newRow("a leading dot is the name") << "/d/.bashrc" << ".bashrc";
    // The character before the extension takes two UTF-16 units, and both must survive the cut.
    QTest::newRow("Unicode") << QStringLiteral("/d/acta ñ \U0001D11E.odt") << QStringLiteral("acta ñ \U0001D11E");
}

void tst_ChosenFiles::entryNames()
{
    QFETCH(QString, path);
    // QTEST fetches the expected value from the column "name" itself, so only the path is fetched
    // above.
    QTEST(ChosenFiles::nameWithoutExtension(path), "name");
}

QTEST_APPLESS_MAIN(tst_ChosenFiles)
#include "tst_chosenfiles.moc"
