// The layers of docs/architecture.md as a fact of the build: no quoted
// include of a product folder reaches a folder its row of the page's table
// does not name. The build alone cannot see every such include: a library
// that links another for one of its users exports it to all of them.
#include "IncludeRules.h"

#include <QTemporaryDir>
#include <QtTest>

// Qt Test runs the private slots in the order declared and calls a _data slot first to fill the
// rows of the test with the same name before the suffix, so the names of a pair must change
// together.
class tst_Layers : public QObject {
    Q_OBJECT

private slots:
    void pageNamesEveryProductFolder();
    void includesStayInTheirLayers_data();
    void includesStayInTheirLayers();
    void aForbiddenIncludeIsFound_data();
    void aForbiddenIncludeIsFound();
};

namespace {

const QString sourceDir = QStringLiteral(DOSSAVA_SOURCE_DIR);
// These names are both the rows of includesStayInTheirLayers and the list the page's table must
// match, so a new product folder has to be added here and in the page.
const QStringList productFolders = {QStringLiteral("common"), QStringLiteral("config"), QStringLiteral("extract"),
                                    QStringLiteral("store"), QStringLiteral("index"), QStringLiteral("ui"),
                                    QStringLiteral("app")};

QString fileText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return QString::fromUtf8(file.readAll());
}

IncludeRules::Rules pageRules()
{
    return IncludeRules::fromArchitecturePage(fileText(sourceDir + QStringLiteral("/docs/architecture.md")));
}

void writeFile(const QString& path, const QByteArray& text)
{
    // Opening a file for writing does not create its folders, and the test's path has two levels
    // that do not exist yet.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

}

void tst_Layers::pageNamesEveryProductFolder()
{
    // A folder missing from the table would pass below with no rule at all.
    QStringList named = pageRules().keys();
    QStringList expected = productFolders;
    // The list above has an order of its own, so both sides are sorted. The comparison then fails
    // for a folder missing from either side.
    named.sort();
    expected.sort();
    QCOMPARE(named, expected);
}

void tst_Layers::includesStayInTheirLayers_data()
{
    QTest::addColumn<QString>("folder");
    for (const QString& folder : productFolders)
        QTest::newRow(qPrintable(folder)) << folder;
}

void tst_Layers::includesStayInTheirLayers()
{
    QFETCH(QString, folder);
    const QStringList forbidden = IncludeRules::forbiddenIncludes(sourceDir, folder, pageRules());
    QVERIFY2(forbidden.isEmpty(), qPrintable(QStringLiteral("includes docs/architecture.md does not allow:\n") +
                                             forbidden.join(QLatin1Char('\n'))));
}

void tst_Layers::aForbiddenIncludeIsFound_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("forbidden");
    QTest::newRow("its own folder") << "store" << QByteArray("#include \"store/Field.h\"") << false;
    QTest::newRow("a folder below") << "store" << QByteArray("#include \"common/Blanks.h\"") << false;
    QTest::newRow("up a layer") << "store" << QByteArray("#include \"ui/ModalDialogs.h\"") << true;
    // The sample table gives store just common, so config is refused although it is not a layer
    // above by that table; it has no rule there at all.
    QTest::newRow("sideways") << "store" << QByteArray("#include \"config/LeerValorIni.h\"") << true;
    QTest::newRow("spaced and indented") << "common" << QByteArray("  #  include \"store/Field.h\"") << true;
    QTest::newRow("no folder") << "ui" << QByteArray("#include \"Field.h\"") << true;
    QTest::newRow("a system header") << "store" << QByteArray("#include <QWidget>") << false;
    QTest::newRow("commented out") << "store" << QByteArray("// #include \"ui/ModalDialogs.h\"") << false;
}

void tst_Layers::aForbiddenIncludeIsFound()
{
    QFETCH(QString, folder);
    QFETCH(QByteArray, line);
    QFETCH(bool, forbidden);
    // The sample has a blank line before the config row. Reading stops at that line, so the check
    // below expects three folders and no config. The Library column in between makes sure "May
    // use" is taken by title and not by position.
    const IncludeRules::Rules rules = IncludeRules::fromArchitecturePage(
        "| Folder | Library | May use |\n| --- | --- | --- |\n| `common/` | c | Qt Core |\n"
        "| `store/` | s | `common/`, Qt Core |\n| `ui/` | u | `common/`, `store/` |\n\n| `config/` | after the table | |\n");
    QCOMPARE(rules.keys(), (QStringList{"common", "store", "ui"}));
    QTemporaryDir root;
    // The include sits on the second line of a file in a subfolder, so the expected text also
    // checks the recursion, the path relative to the root and the counting of lines from 1.
    writeFile(root.filePath(folder + QStringLiteral("/sub/Unit.cpp")), "// a unit\n" + line + "\n");
    // Splitting at the quotes leaves the target as element 1: #include "ui/ModalDialogs.h" in
    // store is expected as store/sub/Unit.cpp:2: ui/ModalDialogs.h.
    const QStringList expected = forbidden ? QStringList{folder + "/sub/Unit.cpp:2: " + line.split('"').value(1)}
                                           : QStringList{};
    QCOMPARE(IncludeRules::forbiddenIncludes(root.path(), folder, rules), expected);
}

QTEST_GUILESS_MAIN(tst_Layers)
#include "tst_layers.moc"
