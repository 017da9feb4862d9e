/*
 * Generates a reproducible set of documents and inserts them into documentos. The constructor
 * fixes the attachment sizes so that they add up to about the requested total; everything else is
 * computed on demand from mix(), which hashes the seed, the index and a salt naming the use.
 * fill() asks for each entry's texts and bytes in turn and sends them through one prepared
 * statement. Changing a salt, a word list or its order changes the catalogue a given seed yields.
 */
#include "bench/Catalogue.h"

#include "bench/Support.h"
#include "store/MysqlHandles.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace bench {

namespace {

// Moves the state on by a fixed odd step and returns a scrambled copy of it, so successive calls
// give unrelated words. The arithmetic relies on unsigned wrap-around.
std::uint64_t splitmix(std::uint64_t& state)
{
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double holds exactly, and scales them into [0, 1). The
// largest result is 1 - 2^-53, never 1, which the logarithm in the constructor depends on.
double unit(std::uint64_t value)
{
    return double(value >> 11) * 0x1.0p-53;
}

const char* const kinds[] = {"Informe", "Contrato", "Factura", "Acta", "Memoria", "Presupuesto", "Solicitud",
                             "Certificado", "Escritura", "Nómina", "Declaración", "Póliza", "Albarán",
                             "Resolución", "Dictamen"};
const char* const topics[] = {"contabilidad anual", "reunión de la comisión", "obras en la vía pública",
                              "adquisición de camión", "señalización vial", "ingeniería térmica",
                              "compañía eléctrica", "educación infantil", "gestión de residuos",
                              "acción sindical", "licitación pública", "montaña y pingüinos",
                              "régimen disciplinario", "subvención autonómica", "peña cultural"};
const char* const places[] = {"Logroño", "A Coruña", "Cádiz", "Málaga", "León", "Ávila", "Córdoba", "Almería",
                              "Jaén", "Cáceres", "Gijón", "San Sebastián", "Alcalá de Henares", "Úbeda",
                              "Peñíscola"};
const char* const people[] = {"María José Núñez", "Ángel Muñoz", "Begoña Ibáñez", "José Luis Peña",
                              "Íñigo Gutiérrez", "Raúl Martín", "Sofía Castaño", "Óscar Domínguez",
                              "Mónica Fernández", "Joaquín Sáenz"};
// remark() replaces %1 with a person and %2 with a place.
const char* const sentences[] = {
    "Revisado por la dirección técnica; pendiente de la firma del señor Núñez.",
    "¿Falta el anexo con las cifras del año pasado? Se pidió a Contabilidad el lunes.",
    "Documento escaneado en la oficina de %2; la calidad de la imagen es aceptable.",
    "La versión definitiva sustituye a la anterior, que contenía errores en la página 3.",
    "¡Atención! Contiene datos personales: no enviar fuera de la organización.",
    "Archivado según la resolución de la comisión de acuerdo con el artículo 14.",
    "Traducción jurada al español incluida; el original está en catalán y en euskera.",
    "Se adjunta también el acuse de recibo del registro de entrada de %2.",
    "Pagado el 50 % por adelantado; el resto, a la recepción de la obra.",
    "Entregado por %1 en mano; conservar hasta la próxima auditoría.",
    "Cambio de titularidad tramitado; el número de póliza no varía.",
    "Camión matrícula 1234-ÑBC; la revisión técnica vence en otoño.",
};
const char* const extensions[] = {"pdf", "docx", "xlsx", "odt", "jpg", "png", "zip", "txt"};

// N comes from the array itself, so the modulo keeps the index in range when a list grows or
// shrinks.
template <size_t N>
const char* pick(const char* const (&list)[N], std::uint64_t value)
{
    return list[value % N];
}

}

void noise(QByteArray& into, qint64 size, std::uint64_t seed)
{
    into.resize(size);
    char* out = into.data();
    qint64 offset = 0;
    std::uint64_t state = seed;
    for (; offset + 8 <= size; offset += 8) {
        const std::uint64_t word = splitmix(state);
        std::memcpy(out + offset, &word, 8);
    }
    // The last 0 to 7 bytes come from one more word: for size 12 the loop writes 8 and this copies
    // 4.
    const std::uint64_t word = splitmix(state);
    std::memcpy(out + offset, &word, size_t(size - offset));
}

// A negative count gives an empty catalogue.
Catalogue::Catalogue(int entries, qint64 totalAttachmentBytes, std::uint64_t seed)
    : seed_(seed), sizes_(size_t(std::max(entries, 0)))
{
    // Log-normal around 64 KiB, as office files are: a few bytes to a few
    // hundred KiB for most, about one in twenty above 1 MiB, a handful at the
    // 8 MiB cap. Entry 1 is the largest possible, every 25th has none; the
    // rest are scaled so that the total comes out as asked.
    std::vector<double> shape(sizes_.size());
    double shaped = 0;
    qint64 fixed = 0;
    for (int i = 0; i < entries; ++i) {
        if (i % 25 == 0) {
            // Negative shapes are markers, as real ones are exponentials and so positive: -1 means
            // no attachment, -2 the largest size.
            shape[size_t(i)] = -1;
        } else if (i == 1) {
            shape[size_t(i)] = -2;
            fixed += maxAttachment;
        } else {
            // Box-Muller; 1 - u keeps the logarithm away from zero.
            const double radius = std::sqrt(-2.0 * std::log(1.0 - unit(mix(i, 1))));
            const double normal = radius * std::cos(2.0 * M_PI * unit(mix(i, 11)));
            // A normal value of 0 gives 64 KiB, and 1 gives 64 * e^1.6, about 317 KiB.
            shape[size_t(i)] = std::min(double(maxAttachment), std::exp(std::log(64.0 * 1024) + 1.6 * normal));
            shaped += shape[size_t(i)];
        }
    }
    // The largest attachment is taken off the total first. If the total does not even cover that,
    // the scale is 0 and the scaled entries become empty.
    double scale = shaped > 0 ? double(std::max<qint64>(totalAttachmentBytes - fixed, 0)) / shaped : 0;
    // Capping at the largest size loses a little; two more passes win it back.
    for (int pass = 0; pass < 3; ++pass) {
        qint64 total = 0;
        double uncapped = 0;
        for (int i = 0; i < entries; ++i) {
            const double s = shape[size_t(i)];
            qint64& size = sizes_[size_t(i)];
            size = s == -1 ? 0 : s == -2 ? maxAttachment : std::min<qint64>(maxAttachment, std::llround(s * scale));
            total += size;
            // Entries at the cap cannot grow, so only the others can absorb what is missing.
            if (s >= 0 && size < maxAttachment)
                uncapped += double(size);
        }
        // Also keeps the division below from having a zero divisor.
        if (uncapped <= 0 || total == totalAttachmentBytes)
            break;
        // With 10 MiB missing and 100 MiB uncapped, the scale grows by a tenth for the next pass.
        scale *= 1 + double(totalAttachmentBytes - total) / uncapped;
    }
}

std::uint64_t Catalogue::mix(int index, std::uint64_t salt) const
{
    // The salt goes into the top byte, so salts have to stay below 256. The first output is thrown
    // away to mix the inputs further.
    std::uint64_t state = seed_ ^ (std::uint64_t(index) * 0x100000001b3ull) ^ (salt << 56);
    splitmix(state);
    return splitmix(state);
}

// Covers [from, to), without a bounds check: both must lie within 0 and entries().
qint64 Catalogue::attachmentBytes(int from, int to) const
{
    qint64 total = 0;
    for (int i = from; i < to; ++i)
        total += sizes_[size_t(i)];
    return total;
}

// Uses the same salts as path() for kind, topic, place and year, so an entry's description and
// path agree. The year runs from 2010 to 2024, and the closing number equals the codigo.
QByteArray Catalogue::description(int index) const
{
    return QString::asprintf("%s de %s (%s, %d) nº %d", pick(kinds, mix(index, 2)), pick(topics, mix(index, 3)),
                             pick(places, mix(index, 4)), 2010 + int(mix(index, 5) % 15), index + 1)
        .toUtf8();
}

QByteArray Catalogue::path(int index) const
{
    return QString::asprintf("C:\\Archivos\\Año %d\\%s\\%s_%s_%05d.%s", 2010 + int(mix(index, 5) % 15),
                             pick(places, mix(index, 4)), pick(kinds, mix(index, 2)), pick(topics, mix(index, 3)),
                             index + 1, pick(extensions, mix(index, 6)))
        .toUtf8();
}

QByteArray Catalogue::creationDate(int index) const
{
    // One draw supplies all fields from different bits. Days stop at 28, so that the date exists
    // in every month.
    const std::uint64_t r = mix(index, 7);
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", 2015 + int(r % 10), 1 + int((r >> 8) % 12),
                             1 + int((r >> 16) % 28), int((r >> 24) % 24), int((r >> 32) % 60),
                             int((r >> 40) % 60))
        .toUtf8();
}

QByteArray Catalogue::remark(int index) const
{
    const std::uint64_t r = mix(index, 8);
    // About one entry in seven has no remark; the null array, not an empty one, is what fill()
    // turns into SQL NULL.
    if (r % 7 == 0)
        return QByteArray();
    QString text;
    const int count = 1 + int((r >> 8) % 12);
    for (int i = 0; i < count; ++i) {
        // Nothing precedes the first sentence; later ones follow a line break about one time in
        // four, otherwise a space.
        if (i)
            text += (mix(index, 9 + std::uint64_t(i)) % 4 == 0) ? QStringLiteral("\r\n") : QStringLiteral(" ");
        // Person and place come from `r`, not from the sentence's own draw, so they stay the same
        // throughout one remark.
        text += QString::fromUtf8(pick(sentences, mix(index, 30 + std::uint64_t(i))))
                    .replace(QStringLiteral("%1"), QString::fromUtf8(pick(people, r >> 20)))
                    .replace(QStringLiteral("%2"), QString::fromUtf8(pick(places, r >> 28)));
    }
    return text.toUtf8();
}

void Catalogue::attachment(int index, QByteArray& into) const
{
    noise(into, sizes_[size_t(index)], mix(index, 10));
}

void Catalogue::fill(MYSQL* mysql, int from, int to) const
{
    constexpr qint64 chunk = 1024 * 1024;
    constexpr qint64 commitEvery = 64 * 1024 * 1024;
    const QByteArray sql = "INSERT INTO documentos (codigo, ficherodescripcion, ficherorutafisica, "
                           "ficherocontenido, fechaalta, observacion) VALUES (?, ?, ?, ?, ?, ?)";
    // Prepared once and executed anew for each row.
    MysqlStatementHandle statement(mysql_stmt_init(mysql));
    if (!statement || mysql_stmt_prepare(statement.get(), sql.constData(), sql.size()))
        fail(QStringLiteral("prepare: %1").arg(QString::fromUtf8(mysql_error(mysql))));
    // One transaction per batch of data: a commit per row would wait for the
    // log to reach the disk 2,000 times.
    rawExecute(mysql, "START TRANSACTION");
    qint64 sinceCommit = 0;
    QByteArray content;
    for (int i = from; i < to; ++i) {
        long long codigo = i + 1;
        QByteArray text[3] = {description(i), path(i), creationDate(i)};
        const QByteArray note = remark(i);
        attachment(i, content);
        // The attachment's length stays 0 here, because its bytes travel separately as long data.
        unsigned long lengths[6] = {0, (unsigned long)text[0].size(), (unsigned long)text[1].size(), 0,
                                    (unsigned long)text[2].size(), (unsigned long)note.size()};
        my_bool nulls[6] = {0, 0, 0, content.isEmpty(), 0, note.isNull()};
        // The binds hold only pointers, so the texts, lengths and null flags must live until the
        // execute below. Zeroing leaves unused members unset.
        MYSQL_BIND binds[6] = {};
        binds[0].buffer_type = MYSQL_TYPE_LONGLONG;
        binds[0].buffer = &codigo;
        const int textColumns[3] = {1, 2, 4};
        for (int t = 0; t < 3; ++t) {
            MYSQL_BIND& bind = binds[textColumns[t]];
            bind.buffer_type = MYSQL_TYPE_STRING;
            bind.buffer = text[t].data();
            bind.buffer_length = lengths[textColumns[t]];
            bind.length = &lengths[textColumns[t]];
        }
        // No buffer is bound: the content follows in pieces. An empty attachment sends no piece
        // and is stored as NULL through its flag.
        binds[3].buffer_type = MYSQL_TYPE_BLOB;
        binds[3].is_null = &nulls[3];
        binds[5].buffer_type = MYSQL_TYPE_STRING;
        binds[5].buffer = const_cast<char*>(note.constData());
        binds[5].buffer_length = lengths[5];
        binds[5].length = &lengths[5];
        binds[5].is_null = &nulls[5];
        if (mysql_stmt_bind_param(statement.get(), binds))
            fail(QString::fromUtf8(mysql_stmt_error(statement.get())));
        // Has to come after the bind and before the execute. Pieces of 1 MiB mean an 8 MiB
        // attachment takes eight calls.
        for (qint64 offset = 0; offset < content.size(); offset += chunk)
            if (mysql_stmt_send_long_data(statement.get(), 3, content.constData() + offset,
                                          (unsigned long)std::min(chunk, content.size() - offset)))
                fail(QString::fromUtf8(mysql_stmt_error(statement.get())));
        if (mysql_stmt_execute(statement.get()))
            fail(QStringLiteral("insert %1: %2").arg(i).arg(QString::fromUtf8(mysql_stmt_error(statement.get()))));
        sinceCommit += content.size();
        // Only attachment bytes count. As one attachment is at most 8 MiB, a transaction carries
        // less than 72 MiB of them.
        if (sinceCommit >= commitEvery) {
            rawExecute(mysql, "COMMIT");
            rawExecute(mysql, "START TRANSACTION");
            sinceCommit = 0;
        }
    }
    // Commits the remaining rows, or ends an empty transaction when the last row has just
    // triggered a commit.
    rawExecute(mysql, "COMMIT");
}

}
