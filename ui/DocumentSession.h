#pragma once

#include "config/SettingsSource.h"
#include "store/DataSource.h"
#include "store/DbConnection.h"
#include "store/DocumentTable.h"

// The catalogue a window shows: the connection, the table of documents over
// it and the data source its controls bind to, with where their settings
// come from. app/ builds it and hands it to the window, whose start-up
// opens it; tests build it on their private server's settings.
class DocumentSession {
public:
    explicit DocumentSession(SettingsSource settings) : settings_(std::move(settings)) {}
    DocumentSession(const DocumentSession&) = delete;
    DocumentSession& operator=(const DocumentSession&) = delete;
    // The table goes first, then the connection; an unposted record is dropped.
    ~DocumentSession();

    // Reads the connection's settings, opens the connection, then the table;
    // the first step that fails throws and the later ones are not taken.
    void open();
    // The settings besides the connection's, read when asked.
    ProgramSettings programSettings() const { return settings_.readProgram(); }

    DbConnection& connection() { return connection_; }
    DocumentTable& table() { return table_; }
    DataSource& dataSource() { return dataSource_; }

private:
    SettingsSource settings_;
    DbConnection connection_;
    DocumentTable table_{connection_};
    DataSource dataSource_{table_};
};
