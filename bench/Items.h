#pragma once

#include <QString>

#include <set>

// The items of the results table. Each has a number, by which the README and
// earlier notes refer to it, and a name to ask for it by (bench/run --items).
namespace bench {

// Every item's number, in the order the run measures them.
const std::set<int>& allItems();
// The run's own items (the rest belong to the catalogue-scale mode, and to
// the text search's, which dossava_bench_text measures).
const std::set<int>& runItems();
const std::set<int>& scaleItems();
const std::set<int>& textItems();

// "4 post: Post, 48 MiB attachment": how an item's rows are labelled.
QString itemLabel(int number, const QString& title);

// Item numbers from a list of names or numbers separated by commas
// ("post,download" or "4,5"); "all" for every item. Stops the program on a
// word that names no item.
std::set<int> parseItems(const QString& list);

}
