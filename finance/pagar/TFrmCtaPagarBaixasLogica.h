#pragma once

// The rules of the payable's settlement window: the title's row as texts, the source of the
// payment ('CAIXA' or 'BANCO' and the account), the settlement amounts computed when the
// discount rate is left, the settling checks in order with the field each puts the focus on,
// the complementary question asked before anything is written, and the settlement and the
// reversal as one transaction each (TBaixaContaPagar). The window (TFrmCtaPagarBaixas) wires
// its widgets to the fields below.

#include <QString>

#include "finance/baixa/TFrmBaixaTituloLogica.h"
#include "finance/pagar/TBaixaContaPagar.h"

using TCampoBaixaPagar = TCampoBaixa;

class TFrmCtaPagarBaixasLogica : public TFrmBaixaTituloLogica
{
public:
    // The settlement is written for AEmpresa by AUsuario from register ACaixa (the user's open
    // one) on ATerminal.
    TFrmCtaPagarBaixasLogica(Connection& AConexao, int AEmpresa, int AUsuario, int ACaixa, const QString& ATerminal);

    // Paid from the register, today, and the amount paid starts at the amount due (the title's
    // value less discount plus charges) when the row has none.
    void IniciarBaixa() override;
    // The choice "Conta Para Pagamento": 0 'CAIXA' (no account), 1 'BANCO'.
    void ConfigurarDestino(int AIndice) override;
    [[nodiscard]] int Destino() const override { return BANCO_CAIXA == u"CAIXA" ? 0 : 1; }
    // "Contas a Pagar - [Titulo Aberto]" or "Contas a Pagar - [Titulo já foi baixado]".
    [[nodiscard]] QString Titulo() const override;
    // The complementary question's text for the amounts of the moment.
    [[nodiscard]] QString PerguntaComplementar() const;

    // The settlement with its checks, question and messages; True when written (the window then
    // closes). AFoco is the field a refusal puts the focus on.
    bool Baixar(TCampoBaixa& AFoco) override;
    // The reversal with its question and messages; True when written.
    bool Estornar() override;

    QString FORNECEDOR;
    QString NomeFornecedor;
    // The payable's purchase was cancelled by its supplier (CANCELADA_FORNECEDOR): not paid.
    bool CanceladaFornecedor = false;
    QString NotaFiscalCompra;
    bool CompraBaixada = false; // the payable's purchase is posted (COMPRAS.ATUALIZADO)

    [[nodiscard]] QString Pessoa() const override { return FORNECEDOR; }
    [[nodiscard]] QString NomePessoa() const override { return NomeFornecedor; }

protected:
    void lerTitulo(const Query& AConsulta) override;
    [[nodiscard]] QString tabela() const override { return QStringLiteral("FIN_CTAPAGAR"); }
};
