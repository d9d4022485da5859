#pragma once

// "Carnês para Pagamento": the slips of one invoice; F8 finds the invoice, F9 shows the book
// (one slip per instalment) in the preview, Esc or "Fechar" closes. A thin window over
// TFrmCarneImprimirLogica.

#include <memory>

#include "core/TfrmUniversal.h"

class QPushButton;
class QTableView;
class TFrmCarneImprimirLogica;

class TFrmCarneImprimir : public TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmCarneImprimir(QWidget* AOwner = nullptr);
    ~TFrmCarneImprimir() override;

    void FormCreate();
    void btnProcurarClick();
    void btnGerarClick();
    // The invoice's slips in the grid.
    void AbrirNota(const QString& ANotaFiscal);

    [[nodiscard]] TFrmCarneImprimirLogica& Logica() const { return *FLogica; }

    QTableView* GridBoletos = nullptr;
    QPushButton* btnProcurar = nullptr;
    QPushButton* btnGerar = nullptr;
    QPushButton* btnFechar = nullptr;
    QPushButton* btnEmail = nullptr;

private:
    std::unique_ptr<TFrmCarneImprimirLogica> FLogica;
};
