// The real message boxes and file dialogs, answered the way a user would.
#include "support/WhenModalShows.h"

#include "ui/QtModalDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

// Runs QtModalDialogs against live Qt widgets and checks both what each box shows and what the
// call returns. Every test hands whenModalShows a callback before making the dialog call, because
// that call blocks until the callback has answered the box. The callback inspects the widget, then
// presses a key, clicks or closes it. Values it stores in the test's locals are compared after the
// call has returned. File choices go through the accept helper, which types a path as a user
// would.
class tst_RealDialogs : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls a slot ending in _data to fill the rows for the slot of the same name, not as
    // a test itself.
    void messageBoxes_data();
    void messageBoxes();
    void confirmAnswers_data();
    void confirmAnswers();
    void openDialogRemembersLastFile();
    void openDialogAcceptsMissingName();
    void saveDialogOffersNameAndAsksNothing();
    void cancelledDialogsGiveNothing();
};

namespace {

void accept(QFileDialog* dialog, const QString& fileName)
{
    // The line edit is looked up by the object name that Qt's own widget dialog gives it; a native
    // platform dialog would have no such child.
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    edit->setText(fileName);
    QTest::keyClick(edit, Qt::Key_Return);
}

}

void tst_RealDialogs::messageBoxes_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("caption");
    // An int, because QTEST reads the column as the type of the value compared with it, and the
    // test keeps the icon in an int.
    QTest::addColumn<int>("icon");
    QTest::newRow("error") << "error" << "Velorin Dossava" << int(QMessageBox::Critical);
    QTest::newRow("information") << "information" << "Information" << int(QMessageBox::Information);
}

void tst_RealDialogs::messageBoxes()
{
    QFETCH(QString, kind);
    QtModalDialogs dialogs;
    QString caption, text;
    // No QMessageBox icon has the value -1, so a callback that never ran cannot pass for a match.
    int icon = -1;
    QList<QAbstractButton*> buttons;
    whenModalShows([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        caption = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->buttons();
        // On an empty list value(0) gives null instead of asserting, so a box without buttons
        // shows up as a failed comparison.
        QCOMPARE(box->standardButton(buttons.value(0)), QMessageBox::Ok);
        // Esc works here although there is no Cancel: QMessageBox takes a sole button as its
        // escape button.
        QTest::keyClick(box, Qt::Key_Escape);
    });
    if (kind == QLatin1String("error"))
        dialogs.showError(QStringLiteral("SQL Error: algo."));
    else
        dialogs.showInformation(QStringLiteral("SQL Error: algo."));
    QTEST(caption, "caption");
    QTEST(icon, "icon");
    QCOMPARE(text, QStringLiteral("SQL Error: algo."));
    // Only the count is used by now, since the box that owned these buttons may be gone.
    QCOMPARE(buttons.size(), 1);
}

void tst_RealDialogs::confirmAnswers_data()
{
    QTest::addColumn<bool>("cancelIsDefault");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("OK") << false << "ok" << true;
    QTest::newRow("Cancel") << false << "cancel" << false;
    QTest::newRow("Esc") << false << "escape" << false;
    QTest::newRow("close box") << false << "close" << false;
    QTest::newRow("Enter") << false << "enter" << true;
    QTest::newRow("Cancel default, OK") << true << "ok" << true;
    QTest::newRow("Cancel default, Esc") << true << "escape" << false;
    QTest::newRow("Cancel default, close box") << true << "close" << false;
    // Return presses the default button, so the key that gave true in the "Enter" row gives false
    // here, while Esc and the close box refuse under either default.
    QTest::newRow("Cancel default, Enter") << true << "enter" << false;
}

void tst_RealDialogs::confirmAnswers()
{
    QFETCH(bool, cancelIsDefault);
    QFETCH(QString, answer);
    QtModalDialogs dialogs;
    whenModalShows([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QStringLiteral("Confirm"));
        QCOMPARE(box->icon(), QMessageBox::Question);
        QCOMPARE(box->text(), QStringLiteral("Delete record?"));
        QCOMPARE(box->buttons().size(), 2);
        QCOMPARE(box->defaultButton(), box->button(cancelIsDefault ? QMessageBox::Cancel : QMessageBox::Ok));
        // The answer "close" matches none of the names tested and reaches the final else.
        if (answer == QLatin1String("ok"))
            box->button(QMessageBox::Ok)->click();
        else if (answer == QLatin1String("cancel"))
            box->button(QMessageBox::Cancel)->click();
        else if (answer == QLatin1String("escape"))
            QTest::keyClick(box, Qt::Key_Escape);
        else if (answer == QLatin1String("enter"))
            QTest::keyClick(box, Qt::Key_Return);
        else
            box->close();
    });
    const QString question = QStringLiteral("Delete record?");
    QTEST(cancelIsDefault ? dialogs.confirmDefaultCancel(question) : dialogs.confirm(question), "confirmed");
}

void tst_RealDialogs::openDialogRemembersLastFile()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("uno.txt"));
    // The temporary QFile closes at the end of the statement and leaves an empty file on disk.
    QFile(path).open(QIODevice::WriteOnly);
    // Both calls below use this one object, so the second can offer what the first accepted.
    QtModalDialogs dialogs;
    whenModalShows([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
        // AnyFile lets a name through that does not exist, which openDialogAcceptsMissingName
        // depends on; ExistingFile would refuse it.
        QCOMPARE(dialog->fileMode(), QFileDialog::AnyFile);
        QVERIFY(dialog->nameFilters().join(QString()).contains(QLatin1Char('*')) || dialog->nameFilters().isEmpty());
        accept(dialog, path);
    });
    QCOMPARE(dialogs.chooseFileToOpen(), std::optional<QString>(path));

    QStringList offered;
    whenModalShows([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        // Read before anything is typed, so this is the dialog's own preselection.
        offered = dialog->selectedFiles();
        dialog->reject();
    });
    QCOMPARE(dialogs.chooseFileToOpen(), std::nullopt);
    QCOMPARE(offered, QStringList{path});
}

void tst_RealDialogs::openDialogAcceptsMissingName()
{
    QTemporaryDir folder;
    const QString missing = folder.filePath(QStringLiteral("no-existe.bin"));
    QtModalDialogs dialogs;
    whenModalShows([&](QWidget* modal) { accept(qobject_cast<QFileDialog*>(modal), missing); });
    QCOMPARE(dialogs.chooseFileToOpen(), std::optional<QString>(missing));
}

void tst_RealDialogs::saveDialogOffersNameAndAsksNothing()
{
    QTemporaryDir folder;
    const QString existing = folder.filePath(QStringLiteral("informe.pdf"));
    // The file has to exist, or no overwrite question could arise in the first place.
    QFile(existing).open(QIODevice::WriteOnly);
    QtModalDialogs dialogs;
    QString offeredName;
    whenModalShows([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        QVERIFY(dialog->testOption(QFileDialog::DontConfirmOverwrite));
        QCOMPARE(dialog->defaultSuffix(), QString());
        // The suggested name must be read now, because accept replaces the text of this same edit.
        offeredName = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        dialog->setDirectory(folder.path());
        // Choosing an existing file is taken at once: no overwrite question.
        accept(dialog, existing);
    });
    QCOMPARE(dialogs.chooseFileToSave(QStringLiteral("informe.pdf")), std::optional<QString>(existing));
    QCOMPARE(offeredName, QStringLiteral("informe.pdf"));
}

void tst_RealDialogs::cancelledDialogsGiveNothing()
{
    QtModalDialogs dialogs;
    // One dialog is cancelled by the key and the other by reject(); both must come back as
    // nullopt, not as an empty path.
    whenModalShows([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    QCOMPARE(dialogs.chooseFileToSave(QStringLiteral("x.txt")), std::nullopt);
    whenModalShows([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    QCOMPARE(dialogs.chooseFileToOpen(), std::nullopt);
}

QTEST_MAIN(tst_RealDialogs)
#include "tst_realdialogs.moc"
