// `documentos` is defined once, in scripts/documentos.sql. The README shows
// that statement to whoever creates the table by hand (the package carries
// the README but not the script), so it must show it as the script has it.
#include <QFile>
#include <QtTest>

class tst_TableDefinition : public QObject {
    Q_OBJECT

private slots:
    void readmeShowsTheScriptsStatement();
};

namespace {

QByteArray fileBytes(const QString& relativePath)
{
    QFile file(QStringLiteral(DOSSAVA_SOURCE_DIR "/") + relativePath);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    return file.readAll();
}

// The script without its leading comment lines.
QByteArray statementOf(const QByteArray& script)
{
    QByteArrayList lines = script.trimmed().split('\n');
    while (!lines.isEmpty() && lines.front().startsWith("--"))
        lines.removeFirst();
    return lines.join('\n');
}

}

void tst_TableDefinition::readmeShowsTheScriptsStatement()
{
    const QByteArray statement = statementOf(fileBytes(QStringLiteral("scripts/documentos.sql")));
    QVERIFY(statement.startsWith("CREATE TABLE"));
    QVERIFY2(fileBytes(QStringLiteral("README.md")).contains("```sql\n" + statement + "\n```\n"),
             "README.md's \"The table\" no longer shows scripts/documentos.sql as it is");
}

QTEST_GUILESS_MAIN(tst_TableDefinition)
#include "tst_tabledefinition.moc"
