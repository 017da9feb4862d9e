#include "bench/Options.h"

#include "bench/Support.h"

#include <algorithm>

namespace bench {

namespace {

// The items of the run above 9; the catalogue-scale items (10 to 15) have a mode of their own.
const std::set<int> twoDigitItems{16, 17};

std::set<int> parseItems(const QString& list)
{
    std::set<int> items;
    for (const QString& group : list.split(u',', Qt::SkipEmptyParts)) {
        bool number = false;
        const int value = group.trimmed().toInt(&number);
        if (!number)
            fail(QStringLiteral("--items: '%1' is not a list of item numbers").arg(list));
        if (twoDigitItems.count(value)) {
            items.insert(value);
            continue;
        }
        for (const QChar digit : group.trimmed())
            items.insert(digit.digitValue());
    }
    return items;
}

}

Options parseOptions(const QStringList& args)
{
    Options options;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        auto value = [&]() -> QString {
            if (i + 1 >= args.size())
                fail(QStringLiteral("%1 needs a value").arg(arg));
            return args[++i];
        };
        if (arg == QLatin1String("--only"))
            options.only = value();
        else if (arg == QLatin1String("--reps"))
            options.reps = value().toInt();
        else if (arg == QLatin1String("--client-reps"))
            options.clientReps = value().toInt();
        else if (arg == QLatin1String("--entries"))
            options.entries = value().toInt();
        else if (arg == QLatin1String("--total-mib"))
            options.totalMib = value().toLongLong();
        else if (arg == QLatin1String("--seed"))
            options.seed = value().toULongLong();
        else if (arg == QLatin1String("--from"))
            options.from = value().toInt();
        else if (arg == QLatin1String("--to"))
            options.to = value().toInt();
        else if (arg == QLatin1String("--post-mib"))
            options.postMib = value().toLongLong();
        else if (arg == QLatin1String("--codigo"))
            options.codigo = value().toULongLong();
        else if (arg == QLatin1String("--items"))
            options.items = parseItems(value());
        else if (!arg.startsWith(QLatin1String("--")) && options.mode.isEmpty())
            options.mode = arg;
        else
            fail(QStringLiteral("unknown argument %1").arg(arg));
    }
    if (options.to < 0)
        options.to = options.entries;
    options.reps = std::max(options.reps, 1);
    if (options.clientReps < 0 || options.clientReps > options.reps)
        options.clientReps = options.reps;
    return options;
}

}
