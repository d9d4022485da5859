#pragma once

// The money of an issued NF-e, in one place for the transmission and for the opening of a
// register: its payment kind's posting into a cash register (cash, cards, cheque) or into the
// company's PIX account, once per sale. An authorised NF-e whose user has no open register when it
// closes is no less authorised: its payment waits (VENDAS.PAGTO_AGUARDA_USUARIO, shown as waiting
// in the NF-e list, the sale counted by no register meanwhile) and the user's next register opening
// posts it there, once, through LancarAguardando.
//
//     TransactionGuard g(conexao.DBConexao);      // the closing's transaction, sale row locked
//     const TPagamentoNFe::TResultado r = TPagamentoNFe::Lancar(conexao, venda, usuario, terminal);
//     ...
//     // at a register's opening, for each sale TPagamentoNFe::AguardandoDoUsuario lists:
//     TPagamentoNFe::LancarAguardando(conexao, venda, caixa, usuario, terminal);

#include <QList>
#include <QString>

#include "platform/money/Currency.h"

class TdmConexao;

class TPagamentoNFe
{
public:
    TPagamentoNFe() = delete;

    enum class TLancamento {
        Nenhum,     // the payment kind posts nothing here (store credit, boleto: its receivables)
        JaLancado,  // posted before, or already waiting
        Caixa,      // posted now into register Caixa
        Banco,      // PIX, posted now into the company's PIX account
        Aguardando, // the user has no open register: the payment waits for the next one
    };
    struct TResultado
    {
        TLancamento Lancamento = TLancamento::Nenhum;
        int Caixa = 0;        // the register posted into
        int CaixaDaVenda = 0; // the register the sale named before
        Currency Valor;
        QString Especie;      // "DINHEIRO", "C-DEBITO", "C-CREDITO", "CHEQUE", "PIX"
    };

    // The payment kind (TIPO_PAGAMENTO) posts into a cash register.
    [[nodiscard]] static bool NoCaixa(const QString& ATipoPagamento);
    // The species of a register posting of that kind ("DINHEIRO" ...); '' for the others.
    [[nodiscard]] static QString Especie(const QString& ATipoPagamento);

    // In the caller's transaction, the sale's row locked by the caller: posts sale AVenda's
    // payment as user AUsuario on terminal ATerminal, unless it was posted (or set waiting)
    // before. A register posting goes into the sale's register when it is open, else into the
    // user's open register (locked until the transaction ends; the sale then names it); with
    // none it is set waiting for that user and the sale names no register.
    static TResultado Lancar(TdmConexao& AConexao, int AVenda, int AUsuario, const QString& ATerminal);

    // The sales of company AEmpresa whose payment waits for a register of user AUsuario.
    [[nodiscard]] static QList<int> AguardandoDoUsuario(TdmConexao& AConexao, int AEmpresa, int AUsuario);
    // Posts the waiting payment of sale AVenda into register ACaixa, open (under its lock) and of
    // the sale's company, as user AUsuario on terminal ATerminal; the sale then names that
    // register and waits no more. In one transaction of its own (joined when the connection's is
    // active) that locks the sale's row first: a second call, here or on another terminal, finds
    // nothing waiting and returns false. Raises TCaixaFechado when the register is not open.
    static bool LancarAguardando(TdmConexao& AConexao, int AVenda, int ACaixa, int AUsuario, const QString& ATerminal);
    // LancarAguardando for every sale of AguardandoDoUsuario: what a register opening of user
    // AUsuario runs once the register is open. Each sale that fails is logged and left waiting;
    // returns the number of sales posted.
    static int LancarAguardandoDoUsuario(TdmConexao& AConexao, int AEmpresa, int AUsuario, int ACaixa,
                                         const QString& ATerminal);
};
