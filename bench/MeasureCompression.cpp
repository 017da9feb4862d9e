// Item 42: the client protocol's compression (the Compresión key) on a slow
// link, a relay pacing both ways at 2 MB/s as items 16 and 17 use. The key is
// worth offering only if it wins there: the window shown at 100,000 entries,
// and a 10 MiB attachment of office text stored and downloaded, each
// compressed against plain, alternating in one run; and, as a figure only,
// the same with a file that does not compress. The bytes the relay passed on
// show that the compression was really in use.
#include "bench/Measurements.h"
#include "bench/Workload.h"

#include "relay/PacingRelay.h"

#include <QDir>
#include <QFile>

#include <array>
#include <random>

namespace bench {

namespace {

constexpr qint64 linkRate = 2 * 1000 * 1000;
constexpr qint64 attachmentBytes = 10 * 1024 * 1024;

// Minutes, invoices and letters as an office types them: words that repeat,
// numbers and dates that do not. zlib shrinks it as it shrinks such text.
QByteArray officeText(qint64 bytes)
{
    static constexpr std::array<const char*, 40> words = {
        "de", "la", "el", "en", "y", "que", "los", "del", "las", "por", "con", "una", "para", "se",
        "contrato", "factura", "importe", "cliente", "fecha", "pago", "servicio", "obra", "proyecto", "acta",
        "reunión", "acuerdo", "propiedad", "inmueble", "calle", "número", "revisión", "presupuesto", "técnico",
        "expediente", "licencia", "ayuntamiento", "notificación", "plazo", "euros", "comunidad",
    };
    std::mt19937_64 random(0x7e47);
    std::geometric_distribution<int> rank(0.1);
    std::uniform_int_distribution<int> number(1, 99999);
    QByteArray text;
    text.reserve(bytes + 64);
    for (int sentence = 1; text.size() < bytes; ++sentence) {
        for (int word = 0; word < 12; ++word) {
            text += words[size_t(rank(random)) % words.size()];
            text += ' ';
        }
        text += "nº " + QByteArray::number(number(random)) + ", " + QByteArray::number(number(random) / 100) + ",";
        text += QByteArray::number(number(random) % 100) + " euros";
        text += sentence % 6 == 0 ? ".\r\n" : ". ";
    }
    text.truncate(bytes);
    return text;
}

// The bytes a contender's runs moved through the relay, both ways, in MiB.
Contender onTheWire(Contender contender, const PacingRelay& relay, std::vector<double>& moved)
{
    contender.run = [run = contender.run, &relay, &moved] {
        const qint64 before = relay.bytesToServer() + relay.bytesToClient();
        const Sample sample = run();
        moved.push_back(double(relay.bytesToServer() + relay.bytesToClient() - before) / mib);
        return sample;
    };
    return contender;
}

// The documents table on its own connection through the relay, with or without compression.
struct Paced {
    Paced(const Environment& env, const PacingRelay& relay, bool compressed)
    {
        connection.settings() = settingsFor(env, env.midDatabase);
        connection.settings().port = relay.port();
        connection.settings().compression = compressed;
        connection.open();
        for (DocumentTable* table : {&stores, &downloads}) {
            table->setAfterInsert(stampCreationDate);
            table->open();
        }
    }

    DbConnection connection;
    DocumentTable stores{connection};
    DocumentTable downloads{connection};
};

// `goal`: compressed within that ratio of plain; none for a figure only.
void reportPair(Report& report, const QString& item, const Contender& compressed, const std::vector<double>& compressedMib,
                const Contender& plain, const std::vector<double>& plainMib, std::optional<double> goal, bool showCpu)
{
    report.time(item, compressed, &plain, goal, showCpu);
    report.time(item, plain, nullptr, std::nullopt, showCpu);
    report.size(item, compressed.name + QStringLiteral(", bytes on the link"), median(compressedMib) * mib,
                QStringLiteral("%1 KiB plain").arg(median(plainMib) * 1024, 0, 'f', 0), std::nullopt);
}

void measureCompressedLaunch(const Environment& env, PacingRelay& relay, int reps, Report& report)
{
    std::vector<double> plainMib, compressedMib;
    Contender plain = onTheWire(programLaunchWith(env, QStringLiteral("window shown, 100,000 entries, plain"),
                                                  env.midDatabase, relay.port(), {}),
                                relay, plainMib);
    Contender compressed =
        onTheWire(programLaunchWith(env, QStringLiteral("window shown, 100,000 entries, Compresión=sí"),
                                    env.midDatabase, relay.port(), QStringLiteral("Compresión=sí\n").toUtf8()),
                  relay, compressedMib);
    alternate({&plain, &compressed}, reps, QStringLiteral("window shown on a 2 MB/s link"), true);
    reportPair(report, itemLabel(42, QStringLiteral("Compresión on a 2 MB/s link: window shown (offscreen)")),
               compressed, compressedMib, plain, plainMib, 1.0, true);
}

// `document` stored and downloaded, named `what`, compressed within `goal` × plain.
void measureCompressedAttachment(const Environment& env, PacingRelay& relay, int reps, const NewDocument& document,
                                 const QString& what, std::optional<double> goal, Report& report)
{
    MysqlHandle admin = connectRaw(env, env.midDatabase);
    Paced plain(env, relay, false);
    Paced compressed(env, relay, true);
    // The downloaded record, read again so that its attachment is on the
    // server, as every record's is after an open.
    for (Paced* paced : {&plain, &compressed}) {
        postThroughTable(paced->downloads, document);
        paced->downloads.refresh();
    }

    const auto store = [&admin, &document](Paced& paced) {
        return [&paced, &admin, &document] {
            const Stopwatch watch;
            postThroughTable(paced.stores, document);
            const Sample sample = watch.stop();
            paced.stores.deleteRecord();
            waitForPurge(admin.get());
            return sample;
        };
    };
    const QString target = QDir(env.workDir).filePath(QStringLiteral("compression-download.txt"));
    const auto download = [&target, &document](Paced& paced) {
        return [&paced, &target, &document] {
            QFile::remove(target);
            const Stopwatch watch;
            downloadAsTheWindowDoes(paced.downloads, paced.connection, target);
            const Sample sample = watch.stop();
            if (QFile(target).size() != document.content.size())
                fail(QStringLiteral("the download on a paced link lost bytes"));
            return sample;
        };
    };
    std::vector<double> mib[4];
    // The relay's threads run in this process: its CPU time is no client's.
    Contender storePlain = onTheWire({what + QStringLiteral(" stored, plain"), store(plain)}, relay, mib[0]);
    Contender storeCompressed =
        onTheWire({what + QStringLiteral(" stored, Compresión=sí"), store(compressed)}, relay, mib[1]);
    Contender downloadPlain = onTheWire({what + QStringLiteral(" downloaded, plain"), download(plain)}, relay, mib[2]);
    Contender downloadCompressed =
        onTheWire({what + QStringLiteral(" downloaded, Compresión=sí"), download(compressed)}, relay, mib[3]);
    alternate({&storePlain, &storeCompressed, &downloadPlain, &downloadCompressed}, reps,
              what + QStringLiteral(" on a 2 MB/s link"));

    const QString item = itemLabel(42, QStringLiteral("Compresión on a 2 MB/s link: %1 attachment").arg(what));
    reportPair(report, item, storeCompressed, mib[1], storePlain, mib[0], goal, false);
    reportPair(report, item, downloadCompressed, mib[3], downloadPlain, mib[2], goal, false);
    QFile::remove(target);
    for (Paced* paced : {&plain, &compressed})
        paced->downloads.deleteRecord();
}

}

void measureCompression(const Environment& env, int reps, Report& report)
{
    if (env.startupProgram.isEmpty() || env.midDatabase.isEmpty())
        fail(QStringLiteral("item 42 needs DOSSAVA_BENCH_STARTUP and DOSSAVA_BENCH_MID_DB (bench/run sets them)"));
    PacingRelay relay(quint16(env.port), linkRate);
    // The window's first rows are a few dozen KiB: with the relay's usual
    // burst they would pass unpaced, and what compression saves would not show.
    relay.setBurst(16 * 1024);
    measureCompressedLaunch(env, relay, reps, report);
    NewDocument text = newDocument(0);
    text.content = officeText(attachmentBytes);
    text.path = QStringLiteral("C:\\Documentos\\Actas\\Actas de la comunidad 2024.txt").toUtf8();
    measureCompressedAttachment(env, relay, reps, text, QStringLiteral("10 MiB text"), 1.0, report);
    // A file that is compressed already (a PDF's images, a ZIP, a JPEG): what
    // the setting costs where it cannot win, a figure without a goal.
    measureCompressedAttachment(env, relay, reps, newDocument(attachmentBytes),
                                QStringLiteral("10 MiB incompressible"), std::nullopt, report);
}

}
