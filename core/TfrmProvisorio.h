#pragma once

// Stands in for a module window whose own issue has not been built yet: a module window with
// the real window's component name and caption that shows "Em construção". The main window
// opens, checks and closes it like the real one.

#include "core/TfrmUniversal.h"

class TfrmProvisorio : public TfrmUniversal
{
    Q_OBJECT

public:
    TfrmProvisorio(QWidget* AOwner, const QString& ANomeComponente, const QString& ACaption);
};

// The placeholder with its creation event run.
[[nodiscard]] TfrmUniversal* CriarProvisorio(QWidget* AOwner, const QString& ANomeComponente,
                                             const QString& ACaption);
