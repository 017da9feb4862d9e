#pragma once

#include "store/ContentSearch.h"

#include <functional>
#include <optional>

class DbConnection;
class QCheckBox;
class RecordTable;

// Whether Buscar and Filtrar may also search the text of the files: the
// catalogue has the text table (scripts/texto.sql) and the table's key is
// `codigo`. A table there when the session opened is known without a
// statement; otherwise the server is asked when a box opens, until the
// answer is yes, so a catalogue without the table costs one statement per
// opening.
class ContentSearchOption {
public:
    ContentSearchOption(DbConnection& connection, RecordTable& table);

    // Asks the server again unless the text table was found already. A
    // server that cannot be asked leaves the option off, with no message.
    void refresh();
    // Runs once, when a refresh first finds the text table.
    void setWhenAvailable(std::function<void()> found) { whenAvailable_ = std::move(found); }
    // The shortest word the text index holds; nothing while the option is off.
    std::optional<int> wordLength() const { return wordLength_; }
    // The search of `text` in the files, when the check box asks for it and
    // the option is on.
    std::optional<ContentSearch> searchFor(const QString& text, const QCheckBox& box) const;
    // Enables the check box, or disables it with a tooltip that says why.
    void showOn(QCheckBox& box) const;

private:
    bool tableHasEntryKey() const;

    DbConnection& connection_;
    RecordTable& table_;
    std::optional<int> wordLength_;
    std::function<void()> whenAvailable_;
};
