#pragma once

// The money of an issued NF-e, in one place for the transmission and for the opening of a
// register: its payment kind's posting into a cash register (cash, cards, cheque) or into the
// company's PIX account, once per sale. An authorised NF-e whose user has no open register when it
// closes is no less authorised: its payment waits, the sale naming no register meanwhile, and is
// one of the sales whose money waits for a register (VIEW_VENDAS_AGUARDANDO_CAIXA, shown as waiting
// in the NF-e list). The next register opening of the user who issued or closed it posts it
// (TVendasAguardandoCaixa, the one mechanism of the counter's sales too), through LancarNoCaixa,
// which the program installs as that mechanism's NF-e rule at start-up; the NF-e list's
// "Lançar no Caixa | F10" posts an older one.
//
//     TransactionGuard g(conexao.DBConexao);      // the closing's transaction, sale row locked
//     const TPagamentoNFe::TResultado r = TPagamentoNFe::Lancar(conexao, venda, usuario, terminal);

#include <QString>

#include "platform/money/Currency.h"

class Connection;
class TdmConexao;

class TPagamentoNFe
{
public:
    TPagamentoNFe() = delete;

    enum class TLancamento {
        Nenhum,     // the payment kind posts nothing here (store credit, boleto: its receivables), or the
                    // document says no payment (a return, an adjustment)
        JaLancado,  // posted before
        Caixa,      // posted now into register Caixa
        Banco,      // PIX, posted now into the company's PIX account
        Aguardando, // the user has no open register: the payment waits for the next one
    };
    struct TResultado
    {
        TLancamento Lancamento = TLancamento::Nenhum;
        int Caixa = 0;        // the register posted into
        int CaixaDaVenda = 0; // the register the sale named before
        bool DaVenda = false; // the user had no register open: posted into the sale's, still open
        QString UsuarioDoCaixa; // with DaVenda: the name of the user whose register that is
        Currency Valor;
        QString Especie;      // "DINHEIRO", "C-DEBITO", "C-CREDITO", "CHEQUE", "PIX"
    };

    // The payment kind (TIPO_PAGAMENTO) posts into a cash register.
    [[nodiscard]] static bool NoCaixa(const QString& ATipoPagamento);
    // The species of a register posting of that kind ("DINHEIRO" ...); '' for the others.
    [[nodiscard]] static QString Especie(const QString& ATipoPagamento);

    // The register a posting of user AUsuario goes into now, locked until the caller's transaction
    // ends: one of that user's open registers of company AEmpresa (the sale's ACaixaDaVenda when it
    // is one of them, else this terminal's, else the newest); 0, and nothing locked, when the user
    // has none. A register the draft named stays its user's: the money of an NF-e goes into the
    // register of the user who transmits or finishes it, as the messages say.
    [[nodiscard]] static int TravarCaixaDoUsuario(Connection& AConexao, int AEmpresa, int AUsuario,
                                                  const QString& ATerminal, int ACaixaDaVenda);

    // In the caller's transaction, the sale's row locked by the caller: posts sale AVenda's
    // payment as user AUsuario on terminal ATerminal, unless it was posted before. A register
    // posting goes into AUsuario's open register (TravarCaixaDoUsuario; the sale then names it);
    // with none, and ACaixaDaVenda (the office's "Concluir | F6" alone passes it), into the
    // register the sale names when it is still open (DaVenda: the message names it and its user);
    // else it waits, the sale naming no register and AUsuario as the user whose next register
    // takes it. A transmission checks AUsuario's own register before anything is sent.
    static TResultado Lancar(TdmConexao& AConexao, int AVenda, int AUsuario, const QString& ATerminal,
                             bool ACaixaDaVenda = false);

    // The register posting of NF-e sale AVenda into register ACaixa, in the caller's transaction:
    // the caller holds the sale's row locked with no register movement of it, and register ACaixa
    // open, locked and already the sale's ID_CAIXA (TVendasAguardandoCaixa's NF-e rule). The
    // movement is the session user's on the session's terminal. False, with nothing written, when
    // the sale's payment kind posts nothing into a register. Raises the database's errors.
    static bool LancarNoCaixa(TdmConexao& AConexao, int AVenda, int ACaixa);
};
