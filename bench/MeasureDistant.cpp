// Items 29 to 31: the program over a distant link (a VPN, another building).
// One relay holds every byte 25 ms each way, a 50 ms round trip; another
// passes them on at once; the contenders behind the two alternate in one run.
// 29 and 30: the window shown, within the launch at 0 ms plus 5 round trips
// and faster than Qt's form stack behind the same relay. 31: each command's
// round trips, counted at the relay, and its time within the same command at
// 0 ms plus one round trip (and what the relay itself takes to pass it on).
// 43: the window shown with TLS 1.3 (a second server, one that gives TLS),
// within the launch at 0 ms plus one round trip more than without.
#include "bench/Measurements.h"
#include "bench/Workload.h"

#include "relay/DelayRelay.h"
#include "store/ListWindow.h"

#include <algorithm>
#include <chrono>

namespace bench {

namespace {

using std::chrono::milliseconds;

// The same delay is written again in seconds on the next line (2 × 0.025 = 0.050 s) and as text in
// the row names ("25 ms each way", "50 ms"), so changing one means changing all of them.
constexpr milliseconds distantOneWay{25};
constexpr double roundTripSeconds = 2 * 0.025;
// What the relay itself adds to a round trip, waking and passing the bytes on.
constexpr double relayOwnSeconds = 0.005;
// The window shown without TLS: the login, the session set up with the
// table's description, the first window, and room for the client library's
// own greeting and farewell.
constexpr int launchRoundTrips = 5;

// A contender whose runs also note the round trips `relay` counted during them.
Contender counted(Contender contender, DelayRelay& relay, std::vector<int>& trips)
{
    // The init capture copies the old run before the assignment replaces it, so the wrapper calls
    // the original and not itself. The relay and the vector are held by reference: both must
    // outlive the contender, and the vector must stay at its address.
    contender.run = [run = contender.run, &relay, &trips] {
        // The relay's counter runs on from launch to launch, so a run's own trips are the
        // difference between two readings: 12 before and 17 after give 5.
        const int start = relay.roundTrips();
        const Sample sample = run();
        trips.push_back(relay.roundTrips() - start);
        return sample;
    };
    return contender;
}

// Run by run, `measured` less `reference`.
double medianDifference(const Contender& measured, const Contender& reference)
{
    // Sample i of one is paired with sample i of the other, which ran close to it in time, so a
    // slow spell of the machine largely cancels out. Differences of 0.20, 0.22 and 0.60 s give
    // 0.22, where a mean would follow the outlier. Samples without a partner are left out.
    std::vector<double> differences;
    for (size_t i = 0; i < measured.samples.size() && i < reference.samples.size(); ++i)
        differences.push_back(measured.samples[i].wall - reference.samples[i].wall);
    return median(differences);
}

// The largest count, so that one run with an extra round trip shows. The empty case is caught
// first because max_element would return end(), which must not be dereferenced.
int most(const std::vector<int>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

}

// Launches the program on each database through both relays, and the Qt form beside it when its
// program is given, then reports each distant launch against its own launch at 0 ms. `sizes` names
// the databases position by position, so it needs at least as many entries. Without a startup
// program it writes no rows.
void measureDistantLaunch(const Environment& env, int item, const QStringList& databases, const QStringList& sizes,
                          int reps, Report& report)
{
    if (env.startupProgram.isEmpty())
        return;
    // The launch at 0 ms goes through a relay too, so the relay's own hop is on both sides of the
    // subtraction and what remains is mostly the delay.
    DelayRelay near(quint16(env.port), milliseconds(0));
    DelayRelay distant(quint16(env.port), distantOneWay);
    const bool withQt = !env.qtFormProgram.isEmpty();
    struct Size {
        Contender nearProgram, distantProgram, distantQt;
        std::vector<int> programTrips, qtTrips;
    };
    // Sized once and never grown: the contender pointers and the references to the trip vectors
    // point into these elements, and a reallocation would leave them dangling.
    std::vector<Size> measured(size_t(databases.size()));
    std::vector<Contender*> contenders;
    for (qsizetype i = 0; i < databases.size(); ++i) {
        Size& size = measured[size_t(i)];
        size.nearProgram = programLaunch(env, QStringLiteral("program, %1, 0 ms").arg(sizes[i]), databases[i], near.port());
        size.distantProgram = counted(programLaunch(env, QStringLiteral("program, %1, 25 ms each way").arg(sizes[i]),
                                                    databases[i], distant.port()),
                                      distant, size.programTrips);
        // Built even when there is no Qt program, but then it is not put among the contenders, so
        // it is never run and its samples stay empty.
        size.distantQt = counted(qtFormLaunch(env, QStringLiteral("Qt form stack, %1, 25 ms each way").arg(sizes[i]),
                                              databases[i], distant.port()),
                                 distant, size.qtTrips);
        contenders.insert(contenders.end(), {&size.nearProgram, &size.distantProgram});
        if (withQt)
            contenders.push_back(&size.distantQt);
    }
    alternate(contenders, reps, QStringLiteral("window shown over a distant link"));

    const QString label = itemLabel(item, QStringLiteral("Window shown at a 50 ms round trip (offscreen)"));
    for (Size& size : measured) {
        report.time(label, size.nearProgram, nullptr, std::nullopt);
        const double added = medianDifference(size.distantProgram, size.nearProgram);
        // The limit is 5 × (0.050 + 0.005) = 0.275 s on top of the launch at 0 ms. The round trips
        // appear as text beside it and do not enter this comparison.
        report.within(label, size.distantProgram.name + QStringLiteral(" − 0 ms"), added,
                      QStringLiteral("up to %1 round trips, login and farewell included").arg(most(size.programTrips)),
                      launchRoundTrips * (roundTripSeconds + relayOwnSeconds));
        if (!withQt)
            continue;
        report.time(label, size.distantProgram, &size.distantQt, 1.0);
        report.time(label, size.distantQt, nullptr, std::nullopt);
        // This row exists for its text: the value is a plain 0 and there is no limit, since the Qt
        // stack's round trips are shown for comparison and not held to a goal.
        report.within(label, size.distantQt.name + QStringLiteral(", round trips"), 0,
                      QStringLiteral("up to %1 round trips").arg(most(size.qtTrips)), std::nullopt);
    }
    if (!withQt)
        say(QStringLiteral("no Qt form stack (scripts/install-deps --bench installs its driver): item %1 without it")
                .arg(item));
}

namespace {

// The documents table behind one relay, open, and the list beside it.
struct Behind {
    // The port is replaced after the settings are filled in and before the table opens, so the
    // session runs through the relay and not straight to the server. The relay is held by
    // reference and must outlive this object.
    Behind(const Environment& env, DelayRelay& relay_) : relay(relay_)
    {
        connection.settings() = settingsFor(env, env.database);
        connection.settings().port = relay.port();
        table.setAfterInsert(stampCreationDate);
        table.open();
    }

    DelayRelay& relay;
    // Declared before the table, which is built on it: members are destroyed in reverse order, so
    // the table goes while its connection still exists.
    DbConnection connection;
    DocumentTable table{connection};
};

// One command, with what puts the table where it starts, untimed.
struct Command {
    // `before` runs ahead of every timed run, not once per command, because a run of the command
    // moves or changes the table and the next one must start from the same place.
    QString name;
    std::function<void(DocumentTable&)> before;
    std::function<void(Behind&)> command;
};

// Builds a list over the same table and connection: the description and creation date columns
// first, then the columns of the primary key. The result refers to the connection in `behind`, so
// it should not outlive it.
ListWindow listOf(Behind& behind)
{
    DocumentTable& table = behind.table;
    std::vector<ColumnInfo> columns;
    for (const Field* field : {&table.tTablaficherodescripcion, &table.tTablafechaalta})
        columns.push_back(table.columns()[size_t(field->columnIndex())]);
    for (const ColumnInfo& column : table.columns())
        if (column.isPrimaryKey)
            columns.push_back(column);
    return ListWindow(behind.connection, table.tableName(), columns, 200);
}

std::vector<Command> commands()
{
    const auto none = [](DocumentTable&) {};
    // Integer division picks the row: 200 rows give position 100, 201 rows also 100.
    const auto inTheMiddle = [](DocumentTable& table) {
        table.first();
        table.moveTo(table.rowCount() / 2);
    };
    return {
        {QStringLiteral("Siguiente across a window's edge"),
         [](DocumentTable& table) {
             // Stands on the last row counted, so that the timed next() has to step past it.
             table.first();
             table.moveTo(table.rowCount() - 1);
         },
         [](Behind& b) { b.table.next(); }},
        {QStringLiteral("Primero"), [](DocumentTable& table) { table.last(); }, [](Behind& b) { b.table.first(); }},
        {QStringLiteral("Último"), [](DocumentTable& table) { table.first(); }, [](Behind& b) { b.table.last(); }},
        {QStringLiteral("stored edit"),
         [](DocumentTable& table) {
             // The edit is begun and changed untimed, leaving the post alone in the timer. Adding
             // or removing a final full stop makes every post carry a real change, and the text
             // does not grow with the repetitions: "x" becomes "x.", then "x" again.
             table.first();
             table.edit();
             const QString remarks = table.tTablaobservacion.asString();
             table.tTablaobservacion.setAsString(remarks.endsWith(u'.') ? remarks.chopped(1) : remarks + u'.');
         },
         [](Behind& b) { b.table.post(); }},
        {QStringLiteral("Borrar"),
         [](DocumentTable& table) {
             // The row to delete is inserted and stored here, untimed, so each run removes its own
             // row and the catalogue keeps its size over any number of repetitions.
             table.insert();
             table.tTablaficherodescripcion.setAsString(QStringLiteral("para borrar"));
             table.post();
         },
         [](Behind& b) { b.table.deleteRecord(); }},
        {QStringLiteral("Actualizar"), inTheMiddle, [](Behind& b) { b.table.refresh(); }},
        {QStringLiteral("Buscar, a step without a match"), inTheMiddle,
         [](Behind& b) {
             // The text is meant to match nothing, so the search ends without a hit, and it covers
             // the two columns named here.
             DocumentTable& table = b.table;
             table.find(QStringLiteral("ninguno así"),
                        {table.tTablaficherodescripcion.columnIndex(), table.tTablaobservacion.columnIndex()},
                        TextSearch::Direction::Forward);
         }},
        {QStringLiteral("list opened"), none,
         [](Behind& b) {
             // Building the list, its first reset and its destruction at the end of this scope all
             // fall inside the timer.
             ListWindow list = listOf(b);
             list.reset();
         }},
    };
}

}

// Runs every command on two open tables, one behind each relay, taking turns, then pages through
// the list on each. Both tables are on the same database, so the commands that write do so to the
// same data from two sessions.
void measureDistantCommands(const Environment& env, int reps, Report& report)
{
    // The relays are declared before the two tables so that they are destroyed after them, and the
    // connections can still close through them.
    DelayRelay nearRelay(quint16(env.port), milliseconds(0));
    DelayRelay distantRelay(quint16(env.port), distantOneWay);
    Behind near(env, nearRelay);
    Behind distant(env, distantRelay);
    const QString label = itemLabel(31, QStringLiteral("Each command at a 50 ms round trip"));

    // The returned run keeps references to all three arguments, so the command list and the trip
    // vectors must live until alternate() has finished.
    const auto timedOn = [](Behind& behind, const Command& command, std::vector<int>& trips) {
        return [&behind, &command, &trips] {
            command.before(behind.table);
            // Read after `before`, so the round trips that put the table in place are not charged
            // to the command.
            const int start = behind.relay.roundTrips();
            const Stopwatch watch;
            command.command(behind);
            const Sample sample = watch.stop();
            trips.push_back(behind.relay.roundTrips() - start);
            return sample;
        };
    };
    const std::vector<Command> all = commands();
    for (const Command& command : all) {
        std::vector<int> nearTrips, distantTrips;
        Contender atZero{command.name + QStringLiteral(", 0 ms"), timedOn(near, command, nearTrips)};
        Contender far{command.name + QStringLiteral(", 25 ms each way"), timedOn(distant, command, distantTrips)};
        alternate({&atZero, &far}, reps, command.name, true);
        const int trips = most(distantTrips);
        // The added time must stay within 0.050 + 0.005 = 0.055 s: 2 ms near and 54 ms far add 52
        // ms and pass. The count of trips is passed as a second condition, taken from the worst
        // run.
        report.within(label, far.name + QStringLiteral(" − 0 ms"), medianDifference(far, atZero),
                      QStringLiteral("%1 round trip(s); %2 ms at 0 ms")
                          .arg(trips)
                          .arg(median(atZero.walls()) * 1000, 0, 'f', 1),
                      roundTripSeconds + relayOwnSeconds, trips <= 1);
    }

    // A page down in the open list, paged on through the catalogue.
    std::vector<int> pageTrips;
    // The near table goes first, while pageTrips is still empty, so its row gets a count of 0. In
    // the other order it would be judged by the distant table's trips.
    for (Behind* behind : {&near, &distant}) {
        ListWindow list = listOf(*behind);
        list.reset();
        const int page = 30;
        std::vector<double> walls;
        // Pages of 30 rows, both ends included (0 to 29, 30 to 59), at most 60 of them. With 100
        // rows it asks for the pages from 0, 30 and 60 and stops at 90, where a full page no
        // longer fits.
        for (int first = 0; first + page < list.count() && walls.size() < 60; first += page) {
            const int start = behind->relay.roundTrips();
            const Stopwatch watch;
            list.ensure(first, first + page - 1);
            walls.push_back(watch.stop().wall);
            if (behind == &distant)
                pageTrips.push_back(behind->relay.roundTrips() - start);
        }
        const int trips = most(pageTrips);
        // The slowest page is reported, not the median, because a single late page is what a user
        // would notice. The distant list has one round trip and one frame to answer in; the near
        // one has no limit.
        report.within(label,
                      QStringLiteral("list, a page down, %1").arg(behind == &near ? QStringLiteral("0 ms")
                                                                                   : QStringLiteral("25 ms each way")),
                      percentile(walls, 1.0),
                      behind == &near ? QStringLiteral("slowest page of %1").arg(walls.size())
                                      : QStringLiteral("up to %1 round trip(s)").arg(trips),
                      behind == &near ? std::nullopt : std::optional<double>(roundTripSeconds + frameSeconds),
                      trips <= 1);
    }
}

}

namespace bench {

namespace {

// The protocol version a session with the TLS server speaks, on a bare
// client connection that insists on TLS as the program's "requerido" does.
QString tlsVersionOf(const Environment& env)
{
    // The options must be set before connecting. TCP is asked for by name because the client
    // library would otherwise take a local socket for "localhost" and ignore the port, and
    // enforcing TLS makes the connection fail rather than go on unencrypted.
    MysqlHandle handle(mysql_init(nullptr));
    const unsigned protocol = MYSQL_PROTOCOL_TCP;
    const my_bool enforce = 1;
    mysql_optionsv(handle.get(), MYSQL_OPT_PROTOCOL, &protocol);
    mysql_optionsv(handle.get(), MYSQL_OPT_SSL_ENFORCE, &enforce);
    if (!mysql_real_connect(handle.get(), env.host.toUtf8().constData(), env.user.toUtf8().constData(),
                            env.password.toUtf8().constData(), env.emptyDatabase.toUtf8().constData(),
                            unsigned(env.tlsPort), nullptr, 0))
        fail(QStringLiteral("TLS server: %1").arg(QString::fromUtf8(mysql_error(handle.get()))));
    // The library returns null when the session has no cipher, hence the fallback text below.
    const char* cipher = mysql_get_ssl_cipher(handle.get());
    return QStringLiteral("%1, %2").arg(QString::fromUtf8(rawScalar(handle.get(), "SELECT VARIABLE_VALUE FROM "
                                                                                   "information_schema.SESSION_STATUS "
                                                                                   "WHERE VARIABLE_NAME = 'Ssl_version'")),
                                        QString::fromUtf8(cipher ? cipher : "no cipher"));
}

}

// Measures four launches for each of two databases: with and without TLS, each near and distant.
// Missing settings end it with an error, where measureDistantLaunch returns quietly.
void measureDistantTls(const Environment& env, int reps, Report& report)
{
    if (env.startupProgram.isEmpty() || env.tlsPort == 0)
        fail(QStringLiteral("item 43 needs DOSSAVA_BENCH_STARTUP and DOSSAVA_BENCH_TLS_PORT (bench/run sets them)"));
    // Asked before any launch, so a server that does not offer TLS stops the measurement at once.
    // The answer also goes into the label of the rows.
    const QString version = tlsVersionOf(env);
    say(QStringLiteral("TLS server: %1").arg(version));
    // Without the certificate checked, as "requerido" asks: the handshake is
    // the same, and the bench's certificate names no host it reaches.
    const QByteArray tls = "TLS=requerido\n";
    // A relay leads to one server port with one delay, so two servers at two delays take four
    // relays, and each distant one counts the trips of its own contenders.
    DelayRelay nearPlain(quint16(env.port), milliseconds(0));
    DelayRelay distantPlain(quint16(env.port), distantOneWay);
    DelayRelay nearTls(quint16(env.tlsPort), milliseconds(0));
    DelayRelay distantTls(quint16(env.tlsPort), distantOneWay);
    struct Size {
        QString name;
        Contender nearPlain, distantPlain, nearTls, distantTls;
        std::vector<int> plainTrips, tlsTrips;
    };
    // The same tables on both servers: an empty one, and 2,000 entries of metadata.
    std::vector<Size> measured(2);
    // In the order of the names given in the loop: the empty database, then the one with entries.
    // Each is opened on both servers, so both must hold it.
    const QStringList databases{env.emptyDatabase, env.tlsDatabase};
    std::vector<Contender*> contenders;
    for (size_t i = 0; i < measured.size(); ++i) {
        Size& size = measured[i];
        const QString& database = databases[qsizetype(i)];
        size.name = i == 0 ? QStringLiteral("empty") : QStringLiteral("2,000 entries");
        size.nearPlain = programLaunch(env, QStringLiteral("no TLS, %1, 0 ms").arg(size.name), database, nearPlain.port());
        size.distantPlain = counted(programLaunch(env, QStringLiteral("no TLS, %1, 25 ms each way").arg(size.name),
                                                  database, distantPlain.port()),
                                    distantPlain, size.plainTrips);
        size.nearTls = programLaunchWith(env, QStringLiteral("TLS 1.3, %1, 0 ms").arg(size.name), database,
                                         nearTls.port(), tls);
        size.distantTls = counted(programLaunchWith(env, QStringLiteral("TLS 1.3, %1, 25 ms each way").arg(size.name),
                                                    database, distantTls.port(), tls),
                                  distantTls, size.tlsTrips);
        contenders.insert(contenders.end(), {&size.nearPlain, &size.distantPlain, &size.nearTls, &size.distantTls});
    }
    alternate(contenders, reps, QStringLiteral("window shown with TLS over a distant link"), true);

    const QString label = itemLabel(43, QStringLiteral("Window shown with TLS at a 50 ms round trip (offscreen; %1)").arg(version));
    // One round trip more than without TLS, for the handshake: 6 × 0.055 = 0.330 s against 0.275
    // s.
    const double tlsGoal = (launchRoundTrips + 1) * (roundTripSeconds + relayOwnSeconds);
    for (Size& size : measured) {
        report.time(label, size.nearPlain, nullptr, std::nullopt);
        report.time(label, size.nearTls, &size.nearPlain, std::nullopt);
        report.within(label, size.distantPlain.name + QStringLiteral(" − no TLS, 0 ms"),
                      medianDifference(size.distantPlain, size.nearPlain),
                      QStringLiteral("up to %1 round trips").arg(most(size.plainTrips)),
                      launchRoundTrips * (roundTripSeconds + relayOwnSeconds));
        // Both sides use TLS, so the handshake's computing cancels out and the difference is what
        // the distance costs.
        report.within(label, size.distantTls.name + QStringLiteral(" − TLS 1.3, 0 ms"),
                      medianDifference(size.distantTls, size.nearTls),
                      QStringLiteral("up to %1 round trips, login and farewell included").arg(most(size.tlsTrips)),
                      tlsGoal);
        // Here the reference has no TLS, so the handshake's computing counts as well, against the
        // same limit; of the two rows this is normally the harder to meet.
        report.within(label, size.distantTls.name + QStringLiteral(" − no TLS, 0 ms"),
                      medianDifference(size.distantTls, size.nearPlain),
                      QStringLiteral("the handshake's own work included"), tlsGoal);
    }
}

}
