// Dropping files on the window: one local file attaches as "Añadir fichero"
// does; anything else is refused with a message and changes nothing.
#include "WindowFixture.h"

#include "ui/DbEdit.h"
#include "ui/DbMemo.h"
#include "ui/DbNavigator.h"

#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

// Sends hand-made drag and drop events to widgets of the real window and checks the dialogs, the
// record's state and, after a Post, the stored row. dropOn() plays the whole gesture and
// targetNamed() turns a name from the test data into a widget. A dropped file first changes the
// record being edited; the database follows when the record is posted. Refusals are checked the
// other way round: a message appears and the record stays in Browse.
class tst_FileDrop : public QObject {
    Q_OBJECT

private slots:
    void oneFileAttaches_data();
    void oneFileAttaches();
    void sameAsAttachCommandForUnreadableFile();
    void refusedDrops_data();
    void refusedDrops();
    void textDragStillReachesEditBox();
};

namespace {

// Drags `urls` onto the middle of `target` and drops them; true if accepted.
bool dropOn(QWidget* target, const QList<QUrl>& urls)
{
    QMimeData data;
    data.setUrls(urls);
    const QPointF middle = QRectF(target->rect()).center();
    QDragEnterEvent enter(middle.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // QApplication offers the enter event to the target and then to its parents until one accepts
    // it, and later passes the drop to the widget that did. That lets a label or a button serve as
    // target, and it is why the enter must be sent first. As in a real drag, no drop follows an
    // enter that was not accepted.
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// "memo" means the viewport, because a scrolling widget gets its drag events there. Other names
// are object names inside the window and must exist, since dropOn() uses the result without a
// check.
QWidget* targetNamed(TformMenuPrincipal& window, const QString& name)
{
    if (name == QLatin1String("window"))
        return &window;
    if (name == QLatin1String("memo"))
        return window.remarksMemo()->viewport();
    return window.findChild<QWidget*>(name);
}

}

void tst_FileDrop::oneFileAttaches_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("rows");
    QTest::newRow("on the window") << "window" << 1;
    QTest::newRow("on the name box") << "DBEdit1" << 1;
    QTest::newRow("on the remarks") << "memo" << 1;
    QTest::newRow("on a button") << "bDescargarFichero" << 1;
    QTest::newRow("on a label, empty table") << "Label1" << 0;
}

void tst_FileDrop::oneFileAttaches()
{
    QFETCH(QString, target);
    QFETCH(int, rows);
    WindowFixture fixture(rows);
    TformMenuPrincipal& window = *fixture.window;
    fixture.showAndActivate();
    // The space and the accent get encoded in a file URL, so the path comparison below also shows
    // that the stored path is the decoded one.
    const QString path = writeFile(fixture.folder, QStringLiteral("acta reunión.txt"), "contenido");
    QVERIFY(dropOn(targetNamed(window, target), {QUrl::fromLocalFile(path)}));

    QVERIFY(fixture.dialogs.shown.empty());
    QCOMPARE(fixture.dialogs.openDialogs, 0);
    // With a row in the table the drop edits it; with none it starts a new record. Either way one
    // row exists after the Post, so the query below needs no WHERE.
    QCOMPARE(window.tTabla().state(), rows ? RecordState::Edit : RecordState::Insert);
    QCOMPARE(window.tTabla().tTablaficherocontenido.asBytes(), QByteArray("contenido"));
    QCOMPARE(window.tTabla().tTablaficherorutafisica.asString(), path);
    window.navigator()->button(DbNavigator::Post)->click();
    QCOMPARE(fixture.database.scalar("SELECT CONCAT(ficherocontenido, '|', ficherorutafisica) FROM documentos"),
             "contenido|" + path.toUtf8());
}

void tst_FileDrop::sameAsAttachCommandForUnreadableFile()
{
    // The drop takes the command's path: edit step first, then its message.
    WindowFixture fixture(1);
    const QString missing = fixture.folder.filePath(QStringLiteral("no existe.pdf"));
    QVERIFY(dropOn(fixture.window.get(), {QUrl::fromLocalFile(missing)}));
    fixture.dialogs.filesToOpen.push_back(missing);
    fixture.window->attachButton()->click();
    // The first error comes from the drop and the second from the button, both for the same
    // missing path. Equal texts show that the two ways in end in the same message.
    const QStringList errors = fixture.dialogs.errors();
    QCOMPARE(errors.size(), 2);
    QCOMPARE(errors[0], errors[1]);
    QCOMPARE(fixture.window->tTabla().state(), RecordState::Edit);
    QVERIFY(fixture.window->tTabla().tTablaficherocontenido.isNull());
}

void tst_FileDrop::refusedDrops_data()
{
    // In the message, %1 is the scratch folder and %2 a file in it.
    QTest::addColumn<QString>("dropped");
    QTest::addColumn<QString>("message");
    // b.txt is never created: the refusal rests on the number of dropped items, not on what is on
    // disk.
    QTest::newRow("two files") << "two files"
                               << "Solo se puede adjuntar un fichero cada vez, y se han soltado 2: «%2», «%1/b.txt».";
    QTest::newRow("a folder") << "folder" << "«%1» es una carpeta, no un fichero.";
    QTest::newRow("a web address") << "web address"
                                   << "«https://example.org/acta.pdf» no es un fichero de este ordenador.";
}

void tst_FileDrop::refusedDrops()
{
    QFETCH(QString, dropped);
    QFETCH(QString, message);
    WindowFixture fixture(1);
    const QString folder = fixture.folder.path();
    const QString file = writeFile(fixture.folder, QStringLiteral("a.txt"), "a");
    const QList<QUrl> urls =
        dropped == QLatin1String("two files")
            ? QList<QUrl>{QUrl::fromLocalFile(file), QUrl::fromLocalFile(folder + QStringLiteral("/b.txt"))}
        : dropped == QLatin1String("folder") ? QList<QUrl>{QUrl::fromLocalFile(folder)}
                                             : QList<QUrl>{QUrl(QStringLiteral("https://example.org/acta.pdf"))};
    // A refused drop is still accepted as an event; refusing means showing the message and leaving
    // the record alone. The target is the name box, which could otherwise take the dropped address
    // as text, hence the check of its contents below.
    QVERIFY(dropOn(fixture.window->nameEdit(), urls));
    QCOMPARE(fixture.dialogs.errors(), QStringList{message.arg(folder, file)});
    QCOMPARE(fixture.window->tTabla().state(), RecordState::Browse);
    QCOMPARE(fixture.window->nameEdit()->text(), QStringLiteral("documento 1"));
    QVERIFY(fixture.window->tTabla().tTablaficherocontenido.isNull());
}

void tst_FileDrop::textDragStillReachesEditBox()
{
    WindowFixture fixture(1);
    QMimeData data;
    // Text alone carries no URLs, so the drag is left to the edit box. Just the enter event is
    // sent: it must be accepted, and with no drop the record stays in Browse.
    data.setText(QStringLiteral("texto"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(fixture.window->nameEdit(), &enter);
    QVERIFY(enter.isAccepted());
    QVERIFY(fixture.dialogs.shown.empty());
    QCOMPARE(fixture.window->tTabla().state(), RecordState::Browse);
}

QTEST_MAIN(tst_FileDrop)
#include "tst_filedrop.moc"
