#pragma once

// The rules of the single-title card window ("Baixa de Parcela Cartão"): the row of the
// session's company, the company and account lists, the net amount, the seven checks in order
// with the field to focus, and the settlement and reversal through TBaixaCartao. The window
// (TFrmBaixarCartao) wires its widgets to the fields below.

#include <QDate>
#include <QList>
#include <QString>

#include "finance/cartao/TBaixaCartao.h"
#include "platform/money/Currency.h"

class Connection;

// An item of a list: its key and display text.
struct TItemCartao
{
    int ID = 0;
    QString DADOS;
};

namespace ContasCartao {

// The code under which the card windows' rights are kept.
inline const QString kFormulario = QStringLiteral("FrmControleCartao");

// The company's bank accounts from VIEW_CONTA_CORRENTE_DADOS: "BANCO: n - NAME / AGENCIA: ... /
// CONTA CORRENTE: n-d / CORRENTISTA: ...".
[[nodiscard]] QList<TItemCartao> Contas(Connection& AConexao, int AEmpresa);
// "(n) NAME (CITY)" of the company from VIEW_EMPRESA.
[[nodiscard]] TItemCartao Empresa(Connection& AConexao, int AEmpresa);
// The session's company, user and terminal.
[[nodiscard]] TOrigemBaixaCartao OrigemDaSessao();
// The right ("ALTERAR", "EXCLUIR") of the card windows; without it the register windows' refusal text is shown.
[[nodiscard]] bool ExigirDireito(const QString& ADireito);
// "#,##0.00".
[[nodiscard]] QString Valor(Currency AValor);

} // namespace ContasCartao

enum class TCampoBaixaCartao { Nenhum, DataPagamento, ValorPago, Conta, Tarifa };

class TFrmBaixarCartaoLogica
{
public:
    TFrmBaixarCartaoLogica(Connection& AConexao, TOrigemBaixaCartao AOrigem);

    // Reads the company's row with that CODIGO and the two lists; False when there is no such
    // row of the company.
    bool Abrir(int ACodigo);
    // The settlement's start: DATA_PAGTO today.
    void PrepararBaixa();
    [[nodiscard]] bool Aberto() const { return FAberto; }

    // VALOR_LIQUIDO := VALOR - DESPESAS_CARTAO_VALOR; VALOR_PAGO := the same.
    void CalcularLiquido();
    // Checks 1 to 7 in order, the failing one told; the field to focus (Nenhum: all pass or no
    // field to focus). False when one failed.
    bool Validar(TCampoBaixaCartao& AFoco);
    // "&Baixar (F4)": right, checks, the posting. True when settled (the window closes).
    bool Baixar(TCampoBaixaCartao& AFoco);
    // The same with the fee and the amount received as typed: read by the one reader of typed
    // money first (its message when refused, nothing written), then Baixar.
    bool Baixar(const QString& ATarifa, const QString& AValorRecebido, TCampoBaixaCartao& AFoco);
    // "Estornar (F6)": right, the question, the posting. True when reversed.
    bool Estornar();

    [[nodiscard]] TBaixaCartao& Postagem() { return FPostagem; }

    // The row's fields as the window shows them.
    int CODIGO = 0;
    QDate DATA;
    QDate VENCIMENTO;
    QString DOCUMENTO;
    Currency VALOR;
    QString QUITADO;
    Currency DESPESAS_CARTAO_VALOR;
    QDate DATA_PAGTO;
    // 0 (or empty) until typed or computed.
    Currency VALOR_PAGO;
    Currency VALOR_LIQUIDO;
    int CONTACAIXA = 0;
    QString PLANO_CONTAS;
    QString HISTORICO;

    TItemCartao EmpresaDestino;
    QList<TItemCartao> Contas;

private:
    Connection& FConexao;
    TOrigemBaixaCartao FOrigem;
    TBaixaCartao FPostagem;
    bool FAberto = false;
};
