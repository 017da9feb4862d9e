// Item 6: the time until the window shows, with an empty table and with the
// catalogue, each in a process of its own; and with the empty table when the
// first server listed in "Servidor" refuses (nothing listens on port 1), which
// is what a stopped node of a cluster adds to start-up.
#include "bench/Measurements.h"

#include <QDir>
#include <QFile>

namespace bench {

namespace {

QByteArray runtimeDirectory(const Environment& env)
{
    const QString runtimeDir = QDir(env.workDir).filePath(QStringLiteral("xdg-runtime"));
    QDir().mkpath(runtimeDir);
    QFile::setPermissions(runtimeDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return runtimeDir.toUtf8();
}

}

std::vector<std::pair<QByteArray, QByteArray>> windowProbeEnvironment(const Environment& env)
{
    return {{"QT_QPA_PLATFORM", "offscreen"}, {"XDG_RUNTIME_DIR", runtimeDirectory(env)}};
}

namespace {

// A window started as a child, timed from the spawn to the moment it reports itself on screen.
Contender shownWindow(const Environment& env, const QString& name, const QStringList& argv, const QString& database,
                      int port = 0)
{
    std::vector<std::pair<QByteArray, QByteArray>> extraEnv = windowProbeEnvironment(env);
    extraEnv.emplace_back("DOSSAVA_BENCH_DB", database.toUtf8());
    extraEnv.emplace_back("DOSSAVA_BENCH_PORT", QByteArray::number(port ? port : env.port));
    return Contender{name, [argv, extraEnv] {
                         const ChildResult child = runChild(argv, extraEnv);
                         const auto values = keyValues(child.output);
                         if (child.exitCode != 0 || !values.count(QStringLiteral("shown_at")))
                             fail(QStringLiteral("%1 failed: %2").arg(argv.value(0), QString::fromUtf8(child.output)));
                         Sample sample = childSample(child);
                         sample.wall = values.at(QStringLiteral("shown_at")).toDouble() - child.startedAt;
                         return sample;
                     }};
}

// Run by run, as the contenders alternate.
Contender difference(const QString& name, const Contender& measured, const Contender& reference)
{
    Contender result{name, {}};
    for (size_t i = 0; i < measured.samples.size(); ++i)
        result.samples.push_back({measured.samples[i].wall - reference.samples[i].wall});
    return result;
}

}

Contender programLaunch(const Environment& env, const QString& name, const QString& database, int port)
{
    return programLaunchWith(env, name, database, port, {});
}

Contender programLaunchWith(const Environment& env, const QString& name, const QString& database, int port,
                            const QByteArray& extraKeys)
{
    port = port ? port : env.port;
    return shownWindow(env, name,
                       {env.startupProgram, QStringLiteral("--settings"), writeSettingsFile(env, database, port, {}, extraKeys)},
                       database, port);
}

ChildResult runStartupProbe(const Environment& env, const QString& database, const QStringList& extraArgs)
{
    QStringList argv{env.startupProgram, QStringLiteral("--settings"), writeSettingsFile(env, database, env.port)};
    argv += extraArgs;
    const ChildResult child = runChild(argv, windowProbeEnvironment(env));
    if (child.exitCode != 0)
        fail(QStringLiteral("%1 failed: %2").arg(argv.join(u' '), QString::fromUtf8(child.output)));
    return child;
}

Contender qtFormLaunch(const Environment& env, const QString& name, const QString& database, int port)
{
    return shownWindow(env, name, {env.qtFormProgram}, database, port);
}

void measureStartup(Run& run)
{
    const Environment& env = run.env;
    if (env.startupProgram.isEmpty())
        return;
    Contender empty = programLaunch(env, QStringLiteral("window shown, empty table"), env.emptyDatabase);
    Contender full = programLaunch(env, QStringLiteral("window shown, catalogue"), env.database);
    Contender failover =
        shownWindow(env, QStringLiteral("window shown, empty table, first server refuses"),
                    {env.startupProgram, QStringLiteral("--settings"),
                     writeSettingsFile(env, env.emptyDatabase, env.port, QStringLiteral("127.0.0.1:1, "))},
                    env.emptyDatabase);
    alternate({&empty, &full, &failover}, run.options.reps, QStringLiteral("start-up"));
    const QString item = itemLabel(6, QStringLiteral("Start-up (offscreen)"));
    run.report.time(item, empty, nullptr, std::nullopt);
    run.report.time(item, full, &empty, 1.5);
    run.report.time(item, difference(QStringLiteral("catalogue − empty"), full, empty),
                    run.open.open.samples.empty() ? nullptr : &run.open.open, std::nullopt);
    run.report.time(item, failover, &empty, std::nullopt);
    // What a stopped first server adds, run by run: its own goal in time.
    const Contender added = difference(QStringLiteral("first server refuses − empty"), failover, empty);
    run.report.within(item, added.name, median(added.walls()), QStringLiteral("median, run by run"), 0.100);
}

}
