// Item 44: what a statement's first run costs in round trips and time. The
// program runs each statement first with mariadb_stmt_execute_direct (its
// prepare and its execute sent together), then from its cache of prepared
// statements with a plain execute. The alternatives raced here, on bare
// client connections behind the delay relay at 0 ms and at 25 ms each way:
// that first run, a prepare followed by an execute, and the later run.
#include "bench/Measurements.h"

#include "relay/DelayRelay.h"

#include <mysql.h>

#include <algorithm>
#include <chrono>

namespace bench {

namespace {

using std::chrono::milliseconds;

// A window's read by key, as the window's own reads are: one value, 200 rows, no attachment.
constexpr char windowRead[] = "SELECT codigo, ficherodescripcion, ficherorutafisica, fechaalta, observacion "
                              "FROM documentos WHERE codigo > ? ORDER BY codigo LIMIT 200";

struct StatementHandle {
    explicit StatementHandle(MYSQL* mysql) : statement(mysql_stmt_init(mysql))
    {
        if (!statement)
            fail(QStringLiteral("mysql_stmt_init: out of memory"));
    }
    ~StatementHandle() { mysql_stmt_close(statement); }
    StatementHandle(const StatementHandle&) = delete;
    StatementHandle& operator=(const StatementHandle&) = delete;
    MYSQL_STMT* statement;
};

void check(MYSQL_STMT* statement, bool failed, const char* step)
{
    if (failed)
        fail(QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromUtf8(mysql_stmt_error(statement))));
}

// Binds the key after which the window starts, runs the statement (prepared
// with it when `direct`), and reads every row of the answer.
void runRead(MYSQL_STMT* statement, bool direct)
{
    long long after = 0;
    MYSQL_BIND bind{};
    bind.buffer_type = MYSQL_TYPE_LONGLONG;
    bind.buffer = &after;
    if (direct) {
        unsigned count = 1;
        mysql_stmt_attr_set(statement, STMT_ATTR_PREBIND_PARAMS, &count);
    }
    check(statement, mysql_stmt_bind_param(statement, &bind), "bind");
    check(statement,
          direct ? mariadb_stmt_execute_direct(statement, windowRead, sizeof windowRead - 1) != 0
                 : mysql_stmt_execute(statement) != 0,
          "execute");
    check(statement, mysql_stmt_store_result(statement) != 0, "store");
    if (mysql_stmt_num_rows(statement) == 0)
        fail(QStringLiteral("the window's read found no rows"));
    mysql_stmt_free_result(statement);
}

void prepare(MYSQL_STMT* statement)
{
    check(statement, mysql_stmt_prepare(statement, windowRead, sizeof windowRead - 1) != 0, "prepare");
}

// A bare connection through `relay`.
MysqlHandle behind(const Environment& env, const DelayRelay& relay)
{
    Environment through = env;
    through.port = relay.port();
    return connectRaw(through, env.database);
}

// A contender timed and counted at `relay`. The statement of a first run is
// closed after, untimed, and a ping follows it: the close has no answer, so
// without the ping the next run would be sent on the close's round trip and
// go uncounted.
Contender firstRun(const QString& name, MYSQL* mysql, DelayRelay& relay, std::vector<int>& trips, bool direct)
{
    return {name, [mysql, &relay, &trips, direct] {
                Sample sample;
                {
                    StatementHandle handle(mysql);
                    const int start = relay.roundTrips();
                    const Stopwatch watch;
                    if (!direct)
                        prepare(handle.statement);
                    runRead(handle.statement, direct);
                    sample = watch.stop();
                    trips.push_back(relay.roundTrips() - start);
                }
                mysql_ping(mysql);
                return sample;
            }};
}

Contender laterRun(const QString& name, MYSQL_STMT* kept, DelayRelay& relay, std::vector<int>& trips)
{
    return {name, [kept, &relay, &trips] {
                const int start = relay.roundTrips();
                const Stopwatch watch;
                runRead(kept, false);
                const Sample sample = watch.stop();
                trips.push_back(relay.roundTrips() - start);
                return sample;
            }};
}

int most(const std::vector<int>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

}

void measureExecuteDirect(const Environment& env, int reps, Report& report)
{
    const QString label = itemLabel(44, QStringLiteral("A statement's first run: execute_direct against prepare + execute"));
    for (const milliseconds oneWay : {milliseconds(0), milliseconds(25)}) {
        DelayRelay relay(quint16(env.port), oneWay);
        MysqlHandle mysql = behind(env, relay);
        StatementHandle kept(mysql.get());
        prepare(kept.statement);
        const QString at = oneWay.count() ? QStringLiteral("25 ms each way") : QStringLiteral("0 ms");
        std::vector<int> directTrips, preparedTrips, laterTrips;
        Contender direct = firstRun(QStringLiteral("first run, mariadb_stmt_execute_direct, %1").arg(at), mysql.get(),
                                    relay, directTrips, true);
        Contender prepared = firstRun(QStringLiteral("first run, mysql_stmt_prepare + mysql_stmt_execute, %1").arg(at),
                                      mysql.get(), relay, preparedTrips, false);
        Contender later =
            laterRun(QStringLiteral("later run, mysql_stmt_execute of the kept statement, %1").arg(at), kept.statement,
                     relay, laterTrips);
        alternate({&direct, &prepared, &later}, reps, QStringLiteral("first runs at %1").arg(at), true);
        const auto row = [&](const Contender& contender, const std::vector<int>& trips) {
            report.within(label, contender.name, median(contender.walls()),
                          QStringLiteral("%1 µs; %2 round trip(s); %3 × prepare + execute, paired")
                              .arg(median(contender.walls()) * 1e6, 0, 'f', 0)
                              .arg(most(trips))
                              .arg(pairedRatio(contender, prepared), 0, 'f', 2),
                          std::nullopt);
        };
        row(direct, directTrips);
        row(prepared, preparedTrips);
        row(later, laterTrips);
    }
}

}
