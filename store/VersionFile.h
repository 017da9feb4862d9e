#pragma once

#include "store/AttachmentSource.h"
#include "store/DocumentHistory.h"

#include <optional>

// The file of one version of an entry, for Descargar fichero, Abrir fichero
// and Restaurar esta versión: read from the history row that kept it, or
// from the entry itself while no later change replaced it. Where it lies is
// looked up when its size is first asked, and its bytes only when read.
class VersionFile final : public AttachmentSource {
public:
    // `change` as DocumentHistory::version() takes it; copied.
    VersionFile(DbConnection& connection, CellValue key, const Record* change);

    qint64 dataSize() const override;
    QByteArray asBytes() const override;
    bool downloadTo(qint64 size, ValueSink& sink, TransferObserver* observer, qint64& received) const override;

    // Whether the file is the one the entry holds now.
    bool isTheEntrysOwn() const;

private:
    const StoredFileRow& location() const;

    DbConnection& connection_;
    CellValue key_;
    std::optional<Record> change_;
    mutable std::optional<StoredFileRow> location_;
};
