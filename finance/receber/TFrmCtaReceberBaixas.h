#pragma once

// "Contas a Receber - Recebimento de Titulos": the receipt, the reversal and the read-only view
// of one receivable (TFrmBaixaTitulo over TFrmCtaReceberBaixasLogica): the customer in place of
// the supplier, the money into 'CAIXA', 'BANCO' or 'NAO', the account edit always enabled.

#include "finance/baixa/TFrmBaixaTitulo.h"
#include "finance/receber/TFrmCtaReceberBaixasLogica.h"

class TFrmCtaReceberBaixas : public TFrmBaixaTitulo
{
    Q_OBJECT

public:
    TFrmCtaReceberBaixas(int AEmpresa, int AUsuario, int ACaixa, const QString& ATerminal, QWidget* AOwner = nullptr);

    [[nodiscard]] TFrmCtaReceberBaixasLogica& Logica() { return static_cast<TFrmCtaReceberBaixasLogica&>(*FLogica); }

    QLineEdit* edtCliente = nullptr;
    QLineEdit* edtNomeCliente = nullptr;
};
