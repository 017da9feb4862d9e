// Item 15: "Lista de documentos" on 1,000,000 entries, in the start-up probe's
// window (a process of its own, so its peak RSS is the program's): opening,
// Ctrl+End, paging down and a filter with no match, each against the bare
// server reads it cannot avoid, made here in the same run; and the peak of
// that process, with the list scrolled end to end, against the launch on an
// empty table.
#include "bench/AbsentText.h"
#include "bench/KeysetReads.h"
#include "bench/Measurements.h"

namespace bench {

namespace {

constexpr int listRows = 100;

void addSamples(Contender& contender, const QString& values)
{
    for (const QString& value : values.split(u',', Qt::SkipEmptyParts))
        contender.samples.push_back({value.toDouble()});
}

template <typename Read>
Contender bare(const QString& name, int reps, Read&& read)
{
    Contender contender{name, {}};
    for (int i = 0; i < reps; ++i) {
        const Stopwatch watch;
        read();
        contender.samples.push_back(watch.stop());
    }
    return contender;
}

}

void measureList(const Environment& env, MYSQL* raw, int reps, Report& report)
{
    Contender open{QStringLiteral("list shown after Ctrl+L"), {}};
    Contender ctrlEnd{QStringLiteral("Ctrl+End from the top, last page shown"), {}};
    Contender pageDown{QStringLiteral("Av Pág, next page shown"), {}};
    Contender filter{QStringLiteral("Filtrar, no match"), {}};
    Contender launched{QStringLiteral("program launch, empty table"), {}};
    Contender scrolled{QStringLiteral("program, 1,000,000, list open and scrolled end to end"), {}};
    Contender bareFilter{QStringLiteral("bare server query, same predicate"), {}};
    const auto bareFind = [raw] {
        if (bareServerFind(raw, absentText, 0) != 0)
            fail(QStringLiteral("bare filter: '%1' found something").arg(absentText));
    };
    const int probeReps = 10;
    const QStringList probe{QStringLiteral("--list"), QString::number(probeReps)};
    for (int i = 0; i < reps; ++i) {
        say(QStringLiteral("list at scale, repetition %1 of %2").arg(i + 1).arg(reps));
        const ChildResult empty = runStartupProbe(env, env.emptyDatabase, {});
        launched.samples.push_back(childSample(empty));
        const ChildResult child = runStartupProbe(env, env.database, probe);
        scrolled.samples.push_back(childSample(child));
        const auto values = keyValues(child.output);
        addSamples(open, values.at(QStringLiteral("list_open")));
        addSamples(ctrlEnd, values.at(QStringLiteral("ctrl_end")));
        addSamples(pageDown, values.at(QStringLiteral("page_down")));
        addSamples(filter, values.at(QStringLiteral("filter_none")));
        // Right after the probe's filters, so the two meet the same load; paired sample by sample.
        const Contender round = bare(bareFilter.name, probeReps, bareFind);
        bareFilter.samples.insert(bareFilter.samples.end(), round.samples.begin(), round.samples.end());
    }

    KeysetReads keyset(raw, listRows);
    Contender bareLast = bare(QStringLiteral("bare keyset read, last rows"), int(ctrlEnd.samples.size()),
                              [&] { keyset.last(); });
    quint64 codigo = 0;
    Contender bareNext = bare(QStringLiteral("bare keyset read, next rows"), int(pageDown.samples.size()), [&] {
        keyset.after(codigo);
        codigo += listRows;
    });

    const QString item = itemLabel(15, QStringLiteral("Lista de documentos, 1,000,000 entries"));
    report.timeWithin(item, open, 0.100);
    report.tail(item, ctrlEnd, nullptr, 0, frameSeconds);
    report.tail(item, bareLast, nullptr, 0, frameSeconds);
    report.tail(item, pageDown, nullptr, 0, frameSeconds);
    report.tail(item, bareNext, nullptr, 0, frameSeconds);
    report.time(item, filter, &bareFilter, 1.5);
    report.time(item, bareFilter, nullptr, std::nullopt);
    const double base = median(launched.peaks());
    const double peak = median(scrolled.peaks());
    report.memory(item + QStringLiteral(", peak RSS"), launched.name, base, QString(), QStringLiteral("—"),
                  std::nullopt);
    report.memory(item + QStringLiteral(", peak RSS"), scrolled.name, peak,
                  QStringLiteral("%1 MiB above the launch").arg(peak - base, 0, 'f', 1),
                  QStringLiteral("≤ launch + 64 = %1 MiB").arg(base + 64, 0, 'f', 1), peak <= base + 64);
}

}
