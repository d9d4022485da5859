#pragma once

// "Contas a Pagar - Pagamento de Titulos": the settlement, the reversal and the read-only view
// of one payable (TFrmBaixaTitulo over TFrmCtaPagarBaixasLogica).

#include "finance/baixa/TFrmBaixaTitulo.h"
#include "finance/pagar/TFrmCtaPagarBaixasLogica.h"

class TFrmCtaPagarBaixas : public TFrmBaixaTitulo
{
    Q_OBJECT

public:
    TFrmCtaPagarBaixas(int AEmpresa, int AUsuario, int ACaixa, const QString& ATerminal, QWidget* AOwner = nullptr);

    [[nodiscard]] TFrmCtaPagarBaixasLogica& Logica() { return static_cast<TFrmCtaPagarBaixasLogica&>(*FLogica); }

    QLineEdit* edtFornecedor = nullptr;
    QLineEdit* edtNomeFornecedor = nullptr;
};
