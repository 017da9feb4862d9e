/*
 * Reads the command line from left to right into an Options that starts with its defaults, then
 * settles the fields that depend on others. That second step waits for the end of the loop, so the
 * order of the arguments does not matter.
 */
#include "bench/Options.h"

#include "bench/Items.h"
#include "bench/Support.h"

#include <algorithm>

namespace bench {

Options parseOptions(const QStringList& args)
{
    Options options;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        // Advances the loop's own `i`, so the value is consumed here and not read again as an
        // argument. Whatever follows is taken, even text that begins with "--".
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
    // A negative `to` means up to the last entry: `--entries 500` alone gives 500.
    if (options.to < 0)
        options.to = options.entries;
    // Number text that does not parse becomes 0, which this raises to one repetition.
    options.reps = std::max(options.reps, 1);
    // Must follow the line above, as it compares with the final `reps`: with 7, both -1 and 9
    // become 7, while 0 stays 0.
    if (options.clientReps < 0 || options.clientReps > options.reps)
        options.clientReps = options.reps;
    return options;
}

}
