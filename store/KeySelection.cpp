/*
 * Holds a selection as an ordered list of key spans, each selecting rows or leaving them out,
 * where a later span overrides earlier ones. contains() answers for a key in memory and
 * condition() expresses the same rule as SQL. The latest batch of spans is kept apart from the
 * earlier ones so that apply() can replace it.
 */
#include "store/KeySelection.h"

#include <QByteArrayList>

KeySelection::KeySelection(const std::vector<ColumnInfo>& columns) : order_(columns) {}

void KeySelection::clear()
{
    earlier_.clear();
    last_.clear();
}

void KeySelection::apply(std::vector<Span> spans, bool continuesLast)
{
    // A batch that continues the last one replaces it; otherwise the last one becomes permanent
    // first.
    if (!continuesLast)
        earlier_.insert(earlier_.end(), last_.begin(), last_.end());
    last_ = std::move(spans);
}

std::vector<KeySelection::Span> KeySelection::all() const
{
    std::vector<Span> spans = earlier_;
    spans.insert(spans.end(), last_.begin(), last_.end());
    return spans;
}

bool KeySelection::isEmpty() const
{
    for (const Span& span : all())
        if (span.selected)
            return false;
    return true;
}

bool KeySelection::inside(const Span& span, const Record& key) const
{
    // Both bounds are inclusive, and an empty bound leaves that side open.
    return (span.low.empty() || order_.compare(key, span.low) >= 0) &&
           (span.high.empty() || order_.compare(key, span.high) <= 0);
}

bool KeySelection::contains(const Record& key) const
{
    bool selected = false;
    for (const Span& span : all())
        if (inside(span, key))
            selected = span.selected;
    return selected;
}

QByteArray KeySelection::spanCondition(const Span& span, std::vector<SqlParameter>& parameters) const
{
    QByteArrayList bounds;
    if (!span.low.empty())
        bounds << order_.comparison(">=", span.low, parameters);
    if (!span.high.empty())
        bounds << order_.comparison("<=", span.high, parameters);
    return bounds.isEmpty() ? QByteArray("1") : "(" + bounds.join(" AND ") + ")";
}

QByteArray KeySelection::condition(std::vector<SqlParameter>& parameters) const
{
    const std::vector<Span> spans = all();
    // What the spans that select cover bounds the rows, by key ranges the
    // server reads through its index; spans that leave rows out after them
    // are weighed in order, the last that covers a row deciding.
    bool selectsAny = false;
    bool everyRow = false;
    bool leavesOut = false;
    for (const Span& span : spans) {
        if (span.selected) {
            selectsAny = true;
            everyRow = everyRow || (span.low.empty() && span.high.empty());
        } else {
            // A span that leaves rows out before anything is selected has no effect, so it needs
            // no CASE.
            leavesOut = leavesOut || selectsAny;
        }
    }
    if (!selectsAny)
        return "0";
    QByteArray sql = "1";
    if (!everyRow) {
        QByteArrayList selecting;
        for (const Span& span : spans)
            if (span.selected)
                selecting << spanCondition(span, parameters);
        sql = selecting.size() == 1 ? selecting.front() : "(" + selecting.join(" OR ") + ")";
    }
    if (!leavesOut)
        return sql;
    // CASE stops at its first match, so the spans go in backwards to let the latest decide. With 1
    // to 10 selected and then 3 to 5 left out, key 4 meets the second span first and gives 0,
    // while key 7 falls through to 1. The bounds are appended to the parameters again here,
    // following the order of the placeholders in the text.
    QByteArray cases;
    for (auto span = spans.rbegin(); span != spans.rend(); ++span)
        cases += " WHEN " + spanCondition(*span, parameters) + (span->selected ? " THEN 1" : " THEN 0");
    return "(" + sql + " AND CASE" + cases + " ELSE 0 END = 1)";
}
