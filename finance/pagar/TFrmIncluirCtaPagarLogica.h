#pragma once

// The rules of the payable's entry window: a new title's defaults or an open title read by
// CODIGO and company, the supplier and chart-of-accounts look-ups, the two checks (plain
// message boxes, with the field to focus) and the save. The window (TFrmIncluirCtaPagar) wires
// its widgets to the fields below.

#include <QDate>
#include <QString>
#include <QStringList>

#include "catalogue/pesquisa/TConfigPesquisa.h"
#include "platform/money/Currency.h"

class Connection;

// What a save refused puts the focus on; Recusado: the title can no longer be changed as it was
// seen (settled, cancelled or held by another terminal meanwhile), told, nothing written.
enum class TCampoEntradaPagar { Nenhum, Documento, Valor, PlanoConta, Recusado };

class TFrmIncluirCtaPagarLogica
{
public:
    TFrmIncluirCtaPagarLogica(Connection& AConexao, int AEmpresa);

    // A new title: today, due in 30 days, open, not protested, the company, 'PAGAR', and the
    // supplier IdFornecedor when above 0.
    void Novo();
    // Title ACodigo of the company for editing; False when there is none, or when it is settled
    // (the reason told).
    bool Editar(int ACodigo);
    // A new payable of purchase ACompra of the company, tied to it (IDCOMPRA, ORIGEM 'COMPRA' or,
    // for the freight, 'FRETE'): its supplier (the carrier for the freight), invoice, chart entry
    // and what the invoice owes (vNF, or the freight) less what is already entered for it. False
    // when there is no such purchase, or when its supplier cancelled it (told).
    bool NovoDaCompra(int ACompra, bool AFrete);
    [[nodiscard]] static QString MensagemCompraCancelada(const QString& ANota);
    // A purchase's payable beyond what its invoice (or its freight) still owes, whether one user
    // typed more or another entered one since the window opened: names the invoice's figure, what
    // is entered and what is left.
    [[nodiscard]] static QString MensagemAcimaDaCompra(bool AFrete, Currency ADevido, const QStringList& ALancadas,
                                                       Currency AFalta);
    // What purchase ACompra owes and has entered as payables (remainders of a settlement left
    // out, title AExceto too): the one rule the entry's offer and its write both read.
    struct TDevidoCompra
    {
        Currency Nota;          // TOTAL_NF, the invoice's vNF when Teto
        // TOTAL_NF_NOTA 'SIM': TOTAL_NF is the invoice's vNF and bounds the payables. An older
        // purchase's (NULL or 'NAO') is its products' sum, without IPI, ST or freight: no bound.
        bool Teto = false;
        Currency Frete;         // FRETE_VALOR, inside vNF
        Currency Lancado;       // every payable of the purchase
        Currency FreteLancado;  // those of ORIGEM 'FRETE'
        QStringList Lancadas;   // "DOCUMENTO (R$ VALOR)" of each
        // What one more payable (the freight's, AFrete) may still carry.
        [[nodiscard]] Currency Falta(bool AFrete) const;
    };
    [[nodiscard]] static TDevidoCompra DevidoDaCompra(Connection& AConexao, int ACompra, int AExceto = 0);
    [[nodiscard]] bool Inserindo() const { return FCodigo == 0; }

    // The supplier's name; empty for none or an unknown code.
    [[nodiscard]] QString NomeFornecedor(int ACodigo) const;
    // The F8 searches: suppliers whose ATIVO is not 'NAO' by name or trade name; chart entries
    // by code, classification or name.
    // Active suppliers or customers (both registers have the same columns).
    [[nodiscard]] static TConfigPesquisa PesquisaPessoaAtiva(const QString& tabela);
    [[nodiscard]] static TConfigPesquisa PesquisaFornecedor();
    // The chart's analytic entries only: a title's money lands on the entry's line.
    [[nodiscard]] static TConfigPesquisa PesquisaPlanoContas();
    // Whether the typed text names an analytic entry of the chart (a group has no line of its own).
    [[nodiscard]] static bool ContaAnalitica(Connection& AConexao, const QString& ACodigo);
    // "Informe uma conta analítica do Plano de Contas ...", the entry windows' refusal.
    static const QString MensagemContaAnalitica;

    // The checks (told as plain message boxes; an amount the reader refuses, with its message;
    // an entry that is none or a group, MensagemContaAnalitica) and the save. An edit writes only while the title, locked, is still open. The field to
    // focus when refused.
    TCampoEntradaPagar Salvar();

    int IdFornecedor = 0;
    QString FORNECEDOR;
    QString ID_PLANO_CONTA;
    QDate DATA;
    QDate VENCIMENTO;
    QString NOTAFISCAL;
    QString DOCUMENTO;
    QString NOSSONUMERO;
    QString VALOR;
    QString HISTORICO;
    QString OBSERVACAO;
    QString QUITADO;
    QString PROTESTOSTATUS;
    int EMPRESA = 0;
    QString TIPO;

private:
    // The row written, an edit under the title's lock; raises TErroBaixa when it is no longer open.
    void gravar(Currency AValor);

    Connection& FConexao;
    int FEmpresa = 0;
    int FCodigo = 0;
    // The title edited is a purchase's goods: the purchase counts its money, so an entry is asked
    // only if typed.
    bool FDaCompra = false;
    // The purchase the payable is tied to (NovoDaCompra, or the title edited), 0 none; its ORIGEM.
    int FIdCompra = 0;
    QString FOrigem;
};
