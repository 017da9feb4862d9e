#pragma once

#include <QByteArray>
#include <QStringList>

// Rows of a CSV file that spreadsheet programs open right: UTF-8 after a
// byte-order mark, every field quoted as RFC 4180 quotes (quotes doubled,
// commas, semicolons and line breaks kept inside), each row ended by CR LF.
// A field that a spreadsheet would run as a formula (starting with "=", "+",
// "-", "@", a tab or a CR) starts with an apostrophe instead, which shows it
// as the text it is.
namespace CsvText {

QByteArray byteOrderMark();
QByteArray row(const QStringList& fields);

}
