#pragma once

#include <QByteArray>
#include <QString>

#include <mysql.h>

#include <string>
#include <vector>

// The few-line client loops the program's own code is measured against.
namespace bench {

struct ScanTotals {
    qint64 rows = 0;
    qint64 values = 0; // non-NULL ones
    qint64 bytes = 0;  // their lengths, as the text protocol sends them
};

// Exactly the statement DocumentTable::open() and refresh() send for the
// standard table: every column but the attachment.
extern const QByteArray openStatement;

// (a) Stream every row of `statement` and its lengths, keep nothing.
ScanTotals scanDiscard(MYSQL* mysql, const QByteArray& statement = openStatement);
// (b) The same, keeping each value as a std::string until the end.
std::vector<std::string> scanKeep(MYSQL* mysql, const QByteArray& statement = openStatement);

struct NewDocument {
    QByteArray description;
    QByteArray path;
    QByteArray creationDate;
    QByteArray remark;
    QByteArray content;
};

// A prepared INSERT, the content sent with mysql_stmt_send_long_data in
// 1 MiB chunks; returns the generated codigo.
quint64 insertBare(MYSQL* mysql, const NewDocument& document);

// A prepared SELECT of one attachment by codigo, read into a buffer of its real length.
QByteArray fetchContentBare(MYSQL* mysql, quint64 codigo);

// The least any durable write can do: no temporary name, no other process.
void writeAndSync(const QString& path, const QByteArray& bytes);

}
