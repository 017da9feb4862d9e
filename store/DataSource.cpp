#include "store/DataSource.h"

DataSource::DataSource(DocumentTable& table, QObject* parent)
    : QObject(parent), table_(table)
{
    connect(&table_, &DocumentTable::stateChanged, this, &DataSource::stateChanged);
    connect(&table_, &DocumentTable::recordChanged, this, &DataSource::recordChanged);
    connect(&table_, &DocumentTable::fieldChanged, this, &DataSource::fieldChanged);
    table_.setPendingEditWriter([this] { writePendingEdits(); });
}

DataSource::~DataSource()
{
    table_.setPendingEditWriter({});
}

void DataSource::addPendingEditWriter(QObject* control, std::function<void()> writer)
{
    writers_.push_back({control, std::move(writer)});
}

void DataSource::writePendingEdits()
{
    for (const PendingEditWriter& writer : writers_)
        if (writer.control)
            writer.write();
}
