// The window asks before storing over another user's newer values: in its
// own words and labels, with Cancel the default, however the record is stored.
#include "WindowFixture.h"

#include "ui/DbMemo.h"
#include "ui/DbNavigator.h"
#include "ui/FindBox.h"
#include "ui/FindCommand.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// Drives the main window against a real database in which a second user's write is played by a
// direct SQL UPDATE made after the window has read the record. Each test first makes the user's
// edits, then the foreign change, then triggers a store, and checks the scripted dialogs, the
// record state and the stored columns. The first test varies which fields collide and how the
// question names them; the second varies the action that leads to storing.
class tst_ConflictQuestion : public QObject {
    Q_OBJECT

private slots:
    void namesFieldsAsLabelled_data();
    void namesFieldsAsLabelled();
    void askedWheneverTheRecordIsStored_data();
    void askedWheneverTheRecordIsStored();
};

namespace {

// Expected text of the question, with the colliding fields spliced in. The tests compare it in
// full, so a change of wording in the window has to be made here too.
QString question(const QString& fields)
{
    return u"Otro usuario ha cambiado "_s + fields +
           u" de este documento después de que usted lo leyera. ¿Guardar sus cambios encima de los suyos?"_s;
}

// Types at the end of the remarks, as a user does.
void addToRemarks(TformMenuPrincipal& window)
{
    // Focus comes first and Ctrl+End next, so the typed text lands after what is already there:
    // "uno\ndos" becomes "uno\ndos mio", and an empty memo becomes " mio".
    window.remarksMemo()->setFocus();
    QTest::keyClick(window.remarksMemo(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(window.remarksMemo(), u" mio"_s);
}

// A field to write directly, the record put in edit state first as typing would.
Field& editedField(TformMenuPrincipal& window, Field& field)
{
    // Returning the same field lets the caller chain the setter, so the edit state is entered
    // before the value is written.
    window.tTabla().edit();
    return field;
}

}

void tst_ConflictQuestion::namesFieldsAsLabelled_data()
{
    // The edits are applied in the order listed; otherChange is the SET list of the foreign
    // UPDATE; names is the field part of the expected question.
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<QByteArray>("otherChange");
    QTest::addColumn<QString>("names");

    QTest::newRow("remarks") << QStringList{u"remarks"_s}
                             << "observacion = 'de otro usuario'"_ba << u"Observación"_s;
    // The edits run remarks first, yet the question says "Nombre y Observación": the names keep an
    // order of their own, whatever order the user typed in.
    QTest::newRow("name and remarks") << QStringList{u"remarks"_s, u"name"_s}
                                      << "observacion = 'x', ficherodescripcion = 'y'"_ba
                                      << u"Nombre y Observación"_s;
    QTest::newRow("three fields") << QStringList{u"date"_s, u"remarks"_s, u"name"_s}
                                  << "observacion = 'x', ficherodescripcion = 'y', fechaalta = NOW()"_ba
                                  << u"Nombre, Fecha y Observación"_s;
    // The user changes remarks and name, the other user remarks and date. The overlap is remarks,
    // so neither the name nor the date may be mentioned.
    QTest::newRow("only the ones changed on both sides")
        << QStringList{u"remarks"_s, u"name"_s} << "observacion = 'x', fechaalta = NOW()"_ba << u"Observación"_s;
    // The path and the content are two columns, but the question names them once, as the attached
    // file.
    QTest::newRow("attachment") << QStringList{u"attach"_s}
                                << "ficherorutafisica = '/otro/suyo.pdf', ficherocontenido = 'suyo'"_ba
                                << u"el fichero adjunto"_s;
    QTest::newRow("all four") << QStringList{u"attach"_s, u"remarks"_s, u"date"_s, u"name"_s}
                              << "ficherorutafisica = '/otro', observacion = 'x', ficherodescripcion = 'y', "
                                 "fechaalta = NOW()"_ba
                              << u"Nombre, Fecha, Observación y el fichero adjunto"_s;
}

void tst_ConflictQuestion::namesFieldsAsLabelled()
{
    QFETCH(QStringList, edits);
    QFETCH(QByteArray, otherChange);
    QFETCH(QString, names);
    WindowFixture fixture(1);
    // Remarks written by the Windows program: the memo's own line breaks must not look like a change.
    fixture.database.exec("UPDATE documentos SET observacion = 'uno\\r\\ndos'");
    TformMenuPrincipal& window = *fixture.window;
    // Reads the CR LF remarks into the window before any edit; otherwise the memo would still hold
    // the earlier text and the later "uno\ndos mio" check would fail.
    window.tTabla().refresh();
    fixture.showAndActivate();
    const QString attached = writeFile(fixture.folder, u"mio.pdf"_s, "mi contenido");
    // Queued before the edits, because the attach button takes its file from this scripted list
    // instead of a real file dialog.
    fixture.dialogs.filesToOpen.push_back(attached);
    for (const QString& edit : edits) {
        if (edit == u"remarks")
            addToRemarks(window);
        else if (edit == u"attach")
            window.attachButton()->click();
        else if (edit == u"name")
            editedField(window, window.tTabla().tTablaficherodescripcion).setAsString(u"mío"_s);
        else
            editedField(window, window.tTabla().tTablafechaalta).setAsDateTime(QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)));
    }
    // Runs after the user's edits and behind the window's back, so the values the window read are
    // now out of date. It has no WHERE because the fixture holds a single document.
    fixture.database.exec("UPDATE documentos SET " + otherChange);

    window.navigator()->button(DbNavigator::Post)->click();

    // The whole list is compared, so a second dialog or an error message beside the question would
    // fail here as well.
    QCOMPARE(fixture.dialogs.kindsAndTexts(), QStringList{u"confirm:"_s + question(names)});
    QVERIFY(fixture.dialogs.shown.front().cancelIsDefault);
    // Cancel (the scripted default answer): nothing stored, no error, still editing.
    QCOMPARE(window.tTabla().state(), RecordState::Edit);
    const QByteArray remarks = fixture.database.scalar("SELECT observacion FROM documentos");
    // The column still holds the original bytes exactly when the other user left it alone. In the
    // "attachment" row it stays "uno\r\ndos"; in the "remarks" row it is the other user's text.
    // Either way " mio" has not been stored.
    QCOMPARE(remarks == "uno\r\ndos", !otherChange.contains("observacion"));
    if (edits.contains(u"remarks"_s))
        QCOMPARE(window.remarksMemo()->toPlainText(), u"uno\ndos mio"_s);

    // OK stores this user's values over the other's; the memo keeps CR LF.
    fixture.dialogs.confirmAnswers.push_back(true);
    // The cancelled attempt left the conflict standing, so this click meets it again and takes the
    // answer just queued.
    window.navigator()->button(DbNavigator::Post)->click();
    QCOMPARE(fixture.dialogs.errors(), QStringList());
    QCOMPARE(window.tTabla().state(), RecordState::Browse);
    if (edits.contains(u"remarks"_s))
        QCOMPARE(fixture.database.scalar("SELECT observacion FROM documentos"), "uno\r\ndos mio"_ba);
    // Both attachment columns must come from this user: a path from one side with content from the
    // other would describe a file nobody attached.
    if (edits.contains(u"attach"_s))
        QCOMPARE(fixture.database.scalar("SELECT CONCAT(ficherorutafisica, '|', ficherocontenido) FROM documentos"),
                 attached.toUtf8() + "|mi contenido");
}

void tst_ConflictQuestion::askedWheneverTheRecordIsStored_data()
{
    // "how" selects the action in the test body, and "asked" tells whether that action tries to
    // store the record or lets the edit go.
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("asked");
    QTest::newRow("Guardar") << u"Post"_s << true;
    QTest::newRow("Siguiente") << u"Next"_s << true;
    QTest::newRow("Anterior") << u"Prior"_s << true;
    QTest::newRow("Insertar") << u"Insert"_s << true;
    QTest::newRow("Actualizar") << u"Refresh"_s << true;
    QTest::newRow("F3 finds another document") << u"F3"_s << true;
    QTest::newRow("closing drops the record") << u"close"_s << false;
}

void tst_ConflictQuestion::askedWheneverTheRecordIsStored()
{
    QFETCH(QString, how);
    QFETCH(bool, asked);
    WindowFixture fixture(3);
    TformMenuPrincipal& window = *fixture.window;
    fixture.showAndActivate();
    // Moves to "documento 2", the middle of three, so that both Next and Prior have a neighbour to
    // go to.
    window.navigator()->button(DbNavigator::Next)->click();
    addToRemarks(window);
    // By name: a Galera cluster steps the keys it gives by its size.
    fixture.database.exec("UPDATE documentos SET observacion = 'de otro usuario' WHERE ficherodescripcion = 'documento 2'");

    // A new button row in the data needs an entry here too: value() returns a default-made Button
    // for an unknown key, so the wrong button could be clicked without any complaint.
    static const QHash<QString, DbNavigator::Button> buttons{{u"Post"_s, DbNavigator::Post},
                                                             {u"Next"_s, DbNavigator::Next},
                                                             {u"Prior"_s, DbNavigator::Prior},
                                                             {u"Insert"_s, DbNavigator::Insert},
                                                             {u"Refresh"_s, DbNavigator::Refresh}};
    if (how == u"close") {
        window.close();
    } else if (how == u"F3") {
        // All three names contain "documento", so F3 has another record to move to and must first
        // deal with the edited one.
        window.findCommand()->box()->textBox->setText(u"documento"_s);
        QTest::keyClick(window.remarksMemo(), Qt::Key_F3);
    } else {
        window.navigator()->button(buttons.value(how))->click();
    }

    QCOMPARE(fixture.dialogs.questions(), asked ? QStringList{question(u"Observación"_s)} : QStringList());
    QCOMPARE(fixture.dialogs.errors(), QStringList());
    // Holds for every row: a cancelled question and a closed window both leave the other user's
    // text in place.
    QCOMPARE(fixture.database.scalar("SELECT observacion FROM documentos WHERE ficherodescripcion = 'documento 2'"),
             "de otro usuario"_ba);
    if (!asked)
        return;
    // Cancelled: the same record, still being edited, with what the user typed.
    QCOMPARE(window.tTabla().state(), RecordState::Edit);
    // The name shows that the cursor did not move on, and the count of three below that Insert
    // added no row.
    QCOMPARE(window.tTabla().tTablaficherodescripcion.asString(), u"documento 2"_s);
    QCOMPARE(window.remarksMemo()->toPlainText(), u" mio"_s);
    QCOMPARE(window.tTabla().rowCount(), 3);
}

QTEST_MAIN(tst_ConflictQuestion)
#include "tst_conflictquestion.moc"
