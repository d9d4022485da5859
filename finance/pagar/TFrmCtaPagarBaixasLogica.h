#pragma once

// The rules of the payable's settlement window: the title's row as texts, the source of the
// payment ('CAIXA' or 'BANCO' and the account), the settlement amounts computed when the
// discount rate is left, the settling checks in order with the field each puts the focus on,
// the complementary question asked before anything is written, and the settlement and the
// reversal as one transaction each (TBaixaContaPagar). The window (TFrmCtaPagarBaixas) wires
// its widgets to the fields below.

#include <QDate>
#include <QString>

#include "finance/pagar/TBaixaContaPagar.h"

class Connection;

// The field a refused settlement puts the focus on.
enum class TCampoBaixaPagar { Nenhum, DataPagamento, ValorPago, ContaCorrente };

class TFrmCtaPagarBaixasLogica
{
public:
    // The settlement is written for AEmpresa by AUsuario from register ACaixa (the user's open
    // one) on ATerminal.
    TFrmCtaPagarBaixasLogica(Connection& AConexao, int AEmpresa, int AUsuario, int ACaixa, const QString& ATerminal);

    // Reads title ACodigo of the company with its supplier's name and its account's text; False
    // when there is none.
    bool Abrir(int ACodigo);
    // The settlement's start from the open list: paid from the register, today.
    void IniciarBaixa();
    // The choice "Conta Para Recebimento": 0 'CAIXA' (no account), 1 'BANCO'.
    void ConfigurarDestino(int AIndice);
    [[nodiscard]] int Destino() const { return BANCO_CAIXA == u"CAIXA" ? 0 : 1; }
    // The account's "DADOS_CONTA"; empty for none or an unknown code.
    [[nodiscard]] QString DadosConta(int AConta) const;
    // The six steps over the amount texts (empty stays empty until computed).
    void CalcularValoresBaixa();
    // "Contas a Pagar - [Titulo Aberto]" or "Contas a Pagar - [Titulo já foi baixado]".
    [[nodiscard]] QString Titulo() const;
    // The complementary question's text for the amounts of the moment.
    [[nodiscard]] QString PerguntaComplementar() const;

    // The settlement with its checks, question and messages; True when written (the window then
    // closes). AFoco is the field a refusal puts the focus on.
    bool Baixar(TCampoBaixaPagar& AFoco);
    // The reversal with its question and messages; True when written.
    bool Estornar();

    // The posting, for its test seam.
    [[nodiscard]] TBaixaContaPagar& Baixa() { return FBaixa; }

    int CODIGO = 0;
    QString FORNECEDOR;
    QString NomeFornecedor;
    QDate DATA;
    QDate VENCIMENTO;
    QString DOCUMENTO;
    QString NOSSONUMERO;
    QString VALOR;
    QString ID_PLANO_CONTA;
    QString DESCONTO;
    QString DESCONTOVALOR;
    QString DESPESAS_JUROS;
    QString DESPESAS_JUROSVALOR;
    QString DESPESAS_MULTA;
    QString DESPESAS_CARTORIO;
    QString DESPESAS_BOLETO;
    QString DESPESAS_TOTAL;
    QDate DATA_PAGTO;
    QString VALOR_PAGO;
    QString HISTORICO;
    QString OBSERVACAO;
    QString BANCO_CAIXA;
    QString CONTA_CREDITO;
    QString QUITADO;

private:
    [[nodiscard]] TEdicaoBaixaPagar edicao() const;
    [[nodiscard]] TOperacaoBaixaPagar operacao() const;
    // Runs the posting; a refusal or failure is told and gives False.
    template <typename F>
    bool postar(F&& AAcao);

    Connection& FConexao;
    int FEmpresa = 0;
    int FUsuario = 0;
    int FCaixa = 0;
    QString FTerminal;
    TBaixaContaPagar FBaixa;
};
