#pragma once

// The dashboard's data module: the queries behind the figures and charts of the first tab.
// The main window creates it after the NF-e data module and frees it with itself. A
// placeholder until the dashboard is built: it holds no query and needs no database.

class TdmDashboard
{
public:
    // Becomes the global dmDashboard.
    TdmDashboard();
    ~TdmDashboard();
    TdmDashboard(const TdmDashboard&) = delete;
    TdmDashboard& operator=(const TdmDashboard&) = delete;
};

// The program's instance; nullptr when none exists.
extern TdmDashboard* dmDashboard;
