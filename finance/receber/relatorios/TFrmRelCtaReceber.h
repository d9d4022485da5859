#pragma once

// "Relatório de Contas a Receber": the period, the order, the credit restriction, six filters
// each with its "all" box and F8 code edit, and the report kind; "&Imprimir..." shows the
// statement or the open titles in the preview. A thin window over TFrmRelCtaReceberLogica.

#include "core/TfrmUniversal.h"
#include "finance/receber/relatorios/TFrmRelCtaReceberLogica.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QPushButton;
class TEditCodigoPesquisa;

class TFrmRelCtaReceber : public TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmRelCtaReceber(QWidget* AOwner = nullptr);

    void FormCreate();
    void btnImprimirClick();

    [[nodiscard]] TFrmRelCtaReceberLogica& Logica() { return FLogica; }

    QDateEdit* dtpDataIni = nullptr;
    QDateEdit* dtpDataFim = nullptr;
    QComboBox* cbOrdem = nullptr;
    QComboBox* cbRestricao = nullptr;
    QCheckBox* chkRepresentantes = nullptr;
    TEditCodigoPesquisa* edtVendedor = nullptr;
    QCheckBox* chkClientes = nullptr;
    TEditCodigoPesquisa* edtCliente = nullptr;
    QCheckBox* chkFormaPagto = nullptr;
    TEditCodigoPesquisa* edtFormaPagto = nullptr;
    QCheckBox* chkCarteira = nullptr;
    TEditCodigoPesquisa* edtCarteira = nullptr;
    QCheckBox* chkContaCaixa = nullptr;
    TEditCodigoPesquisa* edtContaCaixa = nullptr;
    QCheckBox* chkContaBancaria = nullptr;
    TEditCodigoPesquisa* edtContaBancaria = nullptr;
    QComboBox* rgTipoRelatorio = nullptr;
    QPushButton* btnImprimir = nullptr;
    QPushButton* btnSair = nullptr;

private:
    void LerCampos();

    TFrmRelCtaReceberLogica FLogica;
};
