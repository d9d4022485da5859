#pragma once

// The first tab of the main window: figures and charts of the active company. A placeholder
// until the dashboard is built: it shows "Em construção" and counts its refreshes.

#include "core/TfrmUniversal.h"

class QLabel;

class TFrmDashboard : public TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmDashboard(QWidget* AOwner);

    // Reloads the figures and redraws the charts.
    void AtualizarGrafico();
    [[nodiscard]] int QuantidadeAtualizacoes() const { return FAtualizacoes; }

protected:
    void AposConfigurar() override;

private:
    int FAtualizacoes = 0;
};
