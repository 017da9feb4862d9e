#pragma once

#include "common/StreamedFile.h"
#include "store/StoredValue.h"

// A value read in pieces written to a file as it arrives; the file takes its
// place at the commit point only (StreamedFile).
class FileSink : public ValueSink {
public:
    explicit FileSink(const QString& path) : file_(path) {}
    void append(const char* bytes, qsizetype size) override { file_.append(bytes, size); }
    void flush() override { file_.flush(); }
    void commit() override { file_.commit(); }

private:
    StreamedFile file_;
};
