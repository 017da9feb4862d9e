// Qt's own form stack on the same catalogue, the reference the window's
// launch is raced against: QDataWidgetMapper over a QSqlQueryModel on the
// QMYSQL driver, the five shown columns in line edits. Prints the moment the
// form is on screen with its first row, on the clock bench measures from.
#include "bench/ShownClock.h"

#include <QApplication>
#include <QDataWidgetMapper>
#include <QFormLayout>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQueryModel>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

QString variable(const char* name)
{
    return QString::fromUtf8(qgetenv(name));
}

[[noreturn]] void fail(const QString& message)
{
    std::fprintf(stderr, "qtsql: %s\n", message.toUtf8().constData());
    std::exit(1);
}

}

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"));
    database.setHostName(variable("DOSSAVA_BENCH_HOST"));
    database.setPort(variable("DOSSAVA_BENCH_PORT").toInt());
    database.setUserName(variable("DOSSAVA_BENCH_USER"));
    database.setPassword(variable("DOSSAVA_BENCH_PASSWORD"));
    database.setDatabaseName(variable("DOSSAVA_BENCH_DB"));
    if (!database.open())
        fail(database.lastError().text());

    QSqlQueryModel model;
    model.setQuery(QStringLiteral("SELECT codigo, ficherodescripcion, ficherorutafisica, fechaalta, observacion "
                                  "FROM documentos ORDER BY codigo"),
                   database);
    if (model.lastError().isValid())
        fail(model.lastError().text());

    QWidget form;
    auto* layout = new QFormLayout(&form);
    QDataWidgetMapper mapper;
    mapper.setModel(&model);
    for (int column = 0; column < model.columnCount(); ++column) {
        auto* edit = new QLineEdit(&form);
        layout->addRow(model.headerData(column, Qt::Horizontal).toString(), edit);
        mapper.addMapping(edit, column);
    }
    mapper.toFirst();
    form.show();
    const double shownAt = shown::waitUntilShown(form);
    const bool exposed = shownAt >= 0;
    std::printf("shown_at=%.9f\nexposed=%d\nrows=%d\nerrors=0\n", shownAt, int(exposed), model.rowCount());
    std::fflush(stdout);
    // An empty table shows an empty form, at no row.
    const bool atFirstRow = model.rowCount() == 0 ? mapper.currentIndex() == -1 : mapper.currentIndex() == 0;
    return exposed && atFirstRow ? 0 : 1;
}
