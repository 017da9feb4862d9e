#include "store/DataSource.h"

#include <algorithm>

DataSource::DataSource(RecordTable& table, QObject* parent)
    : QObject(parent), table_(table)
{
    connect(&table_, &RecordTable::stateChanged, this, &DataSource::stateChanged);
    connect(&table_, &RecordTable::recordChanged, this, &DataSource::recordChanged);
    connect(&table_, &RecordTable::fieldChanged, this, &DataSource::fieldChanged);
    table_.setPendingEditWriter([this] { writePendingEdits(); });
}

DataSource::~DataSource()
{
    table_.setPendingEditWriter({});
}

void DataSource::addLink(Link& link)
{
    std::erase_if(links_, [](const QPointer<Link>& known) { return known.isNull(); });
    links_.emplace_back(&link);
}

void DataSource::writePendingEdits()
{
    // Called directly rather than through a signal: an invalid text raises,
    // and the table must see that before it stores or leaves the record.
    for (const QPointer<Link>& link : links_)
        if (link)
            link->commitPendingEdit();
}
